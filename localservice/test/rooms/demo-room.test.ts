import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openDatabase } from '../../src/db/index.ts';
import { recentMessages } from '../../src/rooms/chat/store.ts';
import { addQueueItem, playbackState, savePlayback, switchMedia } from '../../src/rooms/media/store.ts';
import { DEMO_ROOM, seedDemoWorld } from '../../src/seed.ts';

// The demo room a first run opens: playing, with people and a few words in its chat.

describe('the demo room', () => {
  it('plays its clip from the start at every start, with its chat seeded once', () => {
    const db = openDatabase(':memory:');
    const t0 = Date.parse('2026-12-14T18:00:00Z');
    seedDemoWorld(db, new Date(t0));
    const playing = (at: number) => {
      const s = playbackState(db, DEMO_ROOM.code, at);
      return [s.is_playing, s.anchor_position_ms, s.anchor_updated_at_ms];
    };
    assert.deepEqual(playing(t0), [true, 0, t0]);
    const chat = () => recentMessages(db, DEMO_ROOM.code).map((m) => [m.user_id, m.type]);
    assert.equal(chat().length, 4);
    assert.ok(chat().every(([who, type]) => ['demo-anya', 'demo-mark'].includes(who!) && type === 'user'));
    assert.ok(recentMessages(db, DEMO_ROOM.code).every((m) => Date.parse(m.created_at) < t0));

    // Paused by someone, started again: it plays from the start; the chat is not written twice.
    savePlayback(
      db,
      DEMO_ROOM.code,
      { is_playing: false, anchor_position_ms: 50_000, anchor_updated_at_ms: t0 + 50_000 },
      null,
    );
    const t1 = t0 + 3600_000;
    seedDemoWorld(db, new Date(t1));
    assert.deepEqual(playing(t1), [true, 0, t1]);
    assert.equal(chat().length, 4);

    // A room that moved on to another video is left as its people left it.
    const other = addQueueItem(db, DEMO_ROOM.code, {
      title: 'Своё',
      source_type: 'direct_url',
      source_value: 'https://cdn.example.org/own.mp4',
      thumbnail_url: null,
    });
    switchMedia(db, DEMO_ROOM.code, other, false, t1);
    seedDemoWorld(db, new Date(t1 + 1000));
    assert.equal(playbackState(db, DEMO_ROOM.code, t1 + 1000).is_playing, false);
    db.close();
  });
});
