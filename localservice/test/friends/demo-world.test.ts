// The demo world's people: friends, requests, a friend in the demo room and live moods for every demo account.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openDatabase } from '../../src/db/index.ts';
import { friendsOf, liveMood, liveMoods, requestsOf } from '../../src/friends/store.ts';
import { membership } from '../../src/rooms/people/store.ts';
import { DEMO_ROOM, DEMO_USERS, seedDemoWorld } from '../../src/seed.ts';

describe('the demo world’s friends', () => {
  it('gives Аня friends, a request each way, a friend in her room and one with a mood', () => {
    const db = openDatabase(':memory:');
    const t0 = new Date('2026-12-14T12:00:00Z');
    seedDemoWorld(db, t0);
    const others = (rows: { other_id: string }[]) => rows.map((r) => r.other_id).sort();
    const friends = others(friendsOf(db, 'demo-anya'));
    assert.deepEqual(friends, ['demo-liza', 'demo-mark']);
    const requests = requestsOf(db, 'demo-anya');
    assert.deepEqual(
      requests.map((r) => [r.requester_id === 'demo-anya' ? 'outgoing' : 'incoming', r.other_id]).sort(),
      [
        ['incoming', 'demo-timur'],
        ['outgoing', 'demo-vika'],
      ],
    );
    assert.deepEqual(
      friends.filter((id) => membership(db, DEMO_ROOM.code, id)),
      ['demo-mark'],
    );
    assert.deepEqual(
      liveMoods(db, friends, t0).map((m) => m.user_id),
      ['demo-liza'],
    );
    for (const u of DEMO_USERS) {
      const mine = friendsOf(db, u.id).map((r) => r.other_id);
      assert.ok(mine.length >= 2, `${u.id} has friends`);
    }
    const incoming = db.prepare("SELECT type, actor_id FROM notifications WHERE user_id = 'demo-anya'").all();
    assert.deepEqual(incoming, [{ type: 'friend_request', actor_id: 'demo-timur' }]);

    // A day later the moods have gone out; the next start sets them again, and plants nothing twice.
    const t1 = new Date(t0.getTime() + 24 * 3_600_000);
    assert.equal(liveMood(db, 'demo-liza', t1), null);
    seedDemoWorld(db, t1);
    assert.ok(liveMood(db, 'demo-liza', t1));
    assert.deepEqual(others(friendsOf(db, 'demo-anya')), friends);
    assert.equal(requestsOf(db, 'demo-anya').length, 2);
    db.close();
  });
});
