import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { People } from './support.ts';

// The end of a video as the playback calls see it, once a player has told its length.

const people = new People();
before(() => people.start());
after(() => people.stop());

describe('playback at the end of a video', () => {
  it('anchors a seek past the reported end at the end', async () => {
    const room = await people.room('ENDSEEK', {
      video: { title: 'Минута', source_value: 'https://cdn.example.org/minute.mp4' },
    });
    const media = (await people.call('demo-anya', 'GET', `rooms/${room}`)).json.current_media.id;
    const seek = async (seconds: number) => {
      const base = (await people.call('demo-anya', 'GET', `rooms/${room}/playback`)).json;
      const res = await people.call('demo-anya', 'POST', `rooms/${room}/playback`, {
        op: 'seek',
        is_playing: false,
        position_seconds: seconds,
        base_seq: base.seq,
        media_epoch: base.media_epoch,
      });
      assert.equal(res.status, 200);
      return res.json.anchor_position_ms;
    };
    assert.equal(await seek(70), 70_000); // no length known yet
    const told = await people.call('demo-mark', 'POST', `rooms/${room}/media/${media}/duration`, {
      duration_seconds: 60,
    });
    assert.equal(told.status, 403); // only those inside may tell it
    await people.call('demo-anya', 'POST', `rooms/${room}/media/${media}/duration`, { duration_seconds: 60 });
    assert.equal(await seek(70), 60_000);
    assert.equal(await seek(50), 50_000);
  });
});
