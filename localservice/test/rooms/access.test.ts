import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { api, call, control } from '../helpers.ts';
import { EVENT_WINDOW } from '../../src/rooms/media/rules.ts';
import { eventApplied, playbackState, savePlayback } from '../../src/rooms/media/store.ts';
import { banUser, removeParticipant } from '../../src/rooms/people/store.ts';
import { Client, People, settle } from './support.ts';

// A room socket lives exactly as long as its owner's access to the room, and a playback change is
// applied once however late its repeat arrives.

const people = new People();
before(() => people.start());
after(() => people.stop());

type Victim = { id: string; token: string };
const as = (v: Victim, method: string, path: string, body?: unknown) =>
  call(method, api(people.svc, path), { token: v.token, body });

describe('room sockets end with access', () => {
  it('closes the sockets of whoever loses the room, however it happens', async () => {
    const endings: [string, (code: string, v: Victim) => Promise<unknown>, number][] = [
      ['leaves', (code, v) => as(v, 'DELETE', `rooms/${code}/participants/${v.id}`), 4403],
      [
        'is removed by the host',
        (code, v) => people.call('demo-anya', 'DELETE', `rooms/${code}/participants/${v.id}`),
        4403,
      ],
      [
        'is banned from the room',
        (code, v) => people.call('demo-anya', 'POST', `rooms/${code}/blocked-users`, { user_id: v.id }),
        4403,
      ],
      [
        'is banned from the service',
        (_c, v) => control(people.svc, 'ban', { user_id: v.id, until: null }),
        4403,
      ],
      ['has every token revoked', (_c, v) => control(people.svc, 'revoke-tokens', { user_id: v.id }), 4403],
      ['deletes the account', (_c, v) => as(v, 'DELETE', 'auth/me'), 4403],
      ['sees the room deleted', (code) => people.call('demo-anya', 'DELETE', `rooms/${code}`), 4404],
    ];
    for (const [i, [what, end, code]] of endings.entries()) {
      const room = await people.room(`END${i}`);
      const victim = await people.newcomer(`Гость ${i}`);
      assert.equal(
        (await as(victim, 'POST', `rooms/${room}/participants`, { display_name: 'Гость' })).status,
        200,
      );
      const host = people.socket(room, 'demo-anya');
      await host.hello();
      const sock = new Client(people.svc, room, victim.token);
      await sock.hello();
      await end(room, victim);
      assert.equal(await sock.closedWithin(), code, what);
      // The host keeps the room, unless the room itself is gone.
      if (code === 4404) assert.equal(await host.closedWithin(), 4404, what);
      else await settle(host);
      host.close();
    }
  });

  it('tells nothing more to a socket whose access ended outside room calls, not even the next announcement', async () => {
    const { db } = people.svc.ctx;
    const endings: [string, (code: string, v: Victim) => Promise<unknown> | void][] = [
      ['account banned', (_c, v) => control(people.svc, 'ban', { user_id: v.id, until: null })],
      ['signed out everywhere', (_c, v) => control(people.svc, 'revoke-tokens', { user_id: v.id })],
      ['account deleted', (_c, v) => as(v, 'DELETE', 'auth/me')],
      ['removed straight from the data', (code, v) => removeParticipant(db, code, v.id)],
      ['banned straight in the data', (code, v) => banUser(db, code, v.id, 'demo-anya', new Date())],
    ];
    for (const [i, [what, end]] of endings.entries()) {
      const room = await people.room(`QUIET${i}`);
      const victim = await people.newcomer(`Тихий ${i}`);
      await as(victim, 'POST', `rooms/${room}/participants`, { display_name: 'Гость' });
      const sock = new Client(people.svc, room, victim.token);
      await sock.hello();
      await end(room, victim);
      // Well within the periodic check: only a check before the announcement keeps it from them.
      const said = await people.call('demo-anya', 'POST', `rooms/${room}/messages`, { text: 'секрет' });
      assert.equal(said.status, 200, `${what}: ${said.text}`);
      assert.equal(await sock.closedWithin(), 4403, what);
      assert.ok(!sock.pending().includes('ROOM_MESSAGE_CREATED'), `${what}: ${sock.pending().join()}`);
    }
  });

  it('checks access again when a socket says HELLO', async () => {
    const room = await people.room('LATEHI');
    await people.join(room, 'demo-mark', 'Марк');
    const mark = people.socket(room, 'demo-mark');
    await mark.opened;
    const kick = await people.call('demo-anya', 'DELETE', `rooms/${room}/participants/demo-mark`);
    assert.equal(kick.status, 204);
    mark.send('HELLO', { protocol_version: 2 });
    assert.equal(await mark.closedWithin(), 4403);
    assert.ok(!mark.pending().includes('HELLO_ACK'), mark.pending().join());
  });
});

describe('repeated playback changes', () => {
  it('applies a change once even when other changes came between its copies', async () => {
    const room = await people.room('EVENTS');
    const watcher = people.socket(room, 'demo-anya');
    let state = (await watcher.hello()) as { seq: number; media_epoch: number };
    const send = (event_id: string, position_seconds: number) =>
      people.call('demo-anya', 'POST', `rooms/${room}/playback`, {
        op: 'seek',
        is_playing: false,
        position_seconds,
        base_seq: state.seq,
        media_epoch: state.media_epoch,
        event_id,
      });
    const first = await send('e1', 10);
    state = first.json;
    const second = await send('e2', 20);
    state = second.json;
    assert.deepEqual([first.status, second.status], [200, 200]);
    // e1 again, on the base it was first sent on: the room stays where e2 put it.
    const again = await people.call('demo-anya', 'POST', `rooms/${room}/playback`, {
      op: 'seek',
      is_playing: false,
      position_seconds: 10,
      base_seq: first.json.seq - 1,
      media_epoch: 0,
      event_id: 'e1',
    });
    assert.equal(again.status, 200);
    assert.deepEqual(again.json, second.json);
    await settle(watcher);
    assert.deepEqual(
      watcher.pending().filter((t) => t === 'STATE_BROADCAST'),
      ['STATE_BROADCAST', 'STATE_BROADCAST'],
    );
    watcher.close();
  });

  it('forgets event ids only beyond the last 256 of a room', () => {
    const { db } = people.svc.ctx;
    const at = { is_playing: false, anchor_position_ms: 0, anchor_updated_at_ms: 0 };
    playbackState(db, 'EVENTS', 0);
    for (let i = 0; i < EVENT_WINDOW + 10; i++) savePlayback(db, 'EVENTS', at, `w${i}`);
    const known = (id: string) => eventApplied(db, 'EVENTS', id);
    assert.deepEqual(
      [known('w0'), known('w9'), known('w10'), known(`w${EVENT_WINDOW + 9}`)],
      [false, false, true, true],
    );
    // Other rooms keep their own.
    assert.equal(eventApplied(db, 'LATEHI', 'w20'), false);
  });
});
