// Demo guests: Марк sits in the demo room over the real room socket, so Аня sees him watching.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { issueAccessToken } from '../../src/auth/store.ts';
import { startDemoGuests, type DemoGuests } from '../../src/demo/index.ts';
import { DEMO_ROOM } from '../../src/seed.ts';
import { getUser } from '../../src/users/index.ts';
import { api, call, control, signIn, startTestService, type TestService } from '../helpers.ts';

type Watching = { user: { id: string }; now_watching: { room_code: string; is_joinable: boolean } }[];

describe('demo guests', () => {
  let svc: TestService;
  let anya: string;
  let guests: DemoGuests | null = null;
  const nowWatching = async (): Promise<Watching> => {
    const res = await call('GET', api(svc, 'users/me/friends/now-watching'), { token: anya });
    assert.equal(res.status, 200);
    return res.json as Watching;
  };
  const seen = async () => (await nowWatching()).map((w) => [w.user.id, w.now_watching.room_code]);
  const until = async (want: string[][], what: string) => {
    for (let i = 0; i < 100; i++) {
      if (JSON.stringify(await seen()) === JSON.stringify(want)) return;
      await sleep(50);
    }
    assert.deepEqual(await seen(), want, what);
  };
  const start = (roomCode = DEMO_ROOM.code) =>
    startDemoGuests(
      {
        origin: svc.origin,
        issueToken: (id) =>
          getUser(svc.ctx.db, id) ? issueAccessToken(svc.ctx.db, id, svc.ctx.now()) : null,
      },
      [{ userId: 'demo-mark', roomCode }],
    );

  before(async () => {
    svc = await startTestService();
    anya = (await signIn(svc, 'demo-anya')).access_token;
  });
  after(async () => {
    await guests?.stop();
    await svc.stop();
  });

  it('seat Марк in the demo room for Аня to join, come back after a drop or a sign-out, and leave when stopped', async () => {
    // The seed alone puts nobody on a socket.
    assert.deepEqual(await seen(), []);

    guests = start();
    await until([['demo-mark', DEMO_ROOM.code]], 'Марк is watching');
    const [mark] = await nowWatching();
    assert.equal(mark.now_watching.is_joinable, true);

    // Dropped as a lost network would; the hub forgets the socket at once, so a count of one is a new one.
    assert.equal(svc.ctx.sockets.dropAll(), 1);
    for (let i = 0; i < 100 && svc.ctx.sockets.count === 0; i++) await sleep(50);
    assert.equal(svc.ctx.sockets.count, 1, 'Марк came back');
    await until([['demo-mark', DEMO_ROOM.code]], 'Марк is back after the drop');

    // Signed out everywhere while away: his old token is refused, and he comes back with a new one.
    svc.ctx.sockets.dropAll();
    assert.deepEqual((await control(svc, 'revoke-tokens', { user_id: 'demo-mark' })).json, { revoked: 1 });
    await until([['demo-mark', DEMO_ROOM.code]], 'Марк is back with a new token');

    await guests.stop();
    guests = null;
    await until([], 'Марк has left');
    // Long enough for a reconnect that should not happen.
    await sleep(1500);
    assert.deepEqual(await seen(), []);
    assert.equal(svc.ctx.sockets.count, 0);
  });

  // Coming back would only be refused again, over and over.
  for (const [how, code, end] of [
    ['Аня puts Марк out', 'DGOUT', 'rooms/DGOUT/participants/demo-mark'],
    ['Аня deletes the room', 'DGGONE', 'rooms/DGGONE'],
  ] as const) {
    it(`stay away once the seat is gone: ${how}`, async () => {
      const made = await control(svc, 'rooms', {
        code,
        name: 'Демо',
        host_id: 'demo-anya',
        participant_ids: ['demo-anya', 'demo-mark'],
      });
      assert.equal(made.status, 200);
      guests = start(code);
      await until([['demo-mark', code]], 'Марк is watching');
      let upgrades = 0;
      const count = () => upgrades++;
      svc.app.server.on('upgrade', count);
      try {
        assert.equal((await call('DELETE', api(svc, end), { token: anya })).status, 204);
        await until([], 'Марк has gone');
        await sleep(1500);
        assert.equal(upgrades, 0, 'no attempt to come back');
      } finally {
        svc.app.server.off('upgrade', count);
      }
      await guests.stop();
      guests = null;
    });
  }
});
