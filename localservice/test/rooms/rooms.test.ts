// Rooms over HTTP and the room channel: reading, joining and the socket's first frames.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { api, call, control, signIn, startTestService, type TestService } from '../helpers.ts';
import { Client } from './support.ts';

let svc: TestService;
const tokens: Record<string, string> = {};
before(async () => {
  svc = await startTestService();
  for (const id of ['demo-anya', 'demo-mark', 'demo-liza', 'demo-timur']) {
    tokens[id] = (await signIn(svc, id)).access_token;
  }
  await control(svc, 'rooms', { code: 'SYNC1', name: 'Синхрон', host_id: 'demo-anya' });
  await control(svc, 'rooms', { code: 'RIGHTS', name: 'Права', host_id: 'demo-anya' });
  await control(svc, 'rooms', { code: 'LOCKD', name: 'Закрыто', host_id: 'demo-anya', is_locked: true });
});
after(() => svc.stop());

const join = (code: string, user: string, name = 'Гость') =>
  call('POST', api(svc, `rooms/${code}/participants`), { token: tokens[user], body: { display_name: name } });
const change = (code: string, user: string, body: Record<string, unknown>) =>
  call('POST', api(svc, `rooms/${code}/playback`), { token: tokens[user], body });

describe('room reads and joining', () => {
  it('joins a room as a participant and reads it, its queue, film, messages and playback', async () => {
    const room = await call('GET', api(svc, 'rooms/sync1'), { token: tokens['demo-mark'] });
    assert.equal(room.status, 200);
    assert.equal(room.json.room_code, 'SYNC1');
    assert.equal(room.json.owner_id, 'demo-anya');
    const joined = await join('sync1', 'demo-mark', '  Марк  ');
    assert.equal(joined.status, 200);
    const mark = joined.json.find((p: { user_id: string }) => p.user_id === 'demo-mark');
    assert.equal(mark.display_name, 'Марк');
    assert.match(mark.avatar_url, /\/zeyo-media\/avatars\//);
    const reads: [string, (json: unknown) => void][] = [
      ['queue', (j) => assert.deepEqual(j, [])],
      ['current-film', (j) => assert.equal((j as { film: unknown }).film, null)],
      ['messages', (j) => assert.equal((j as { text: string }[]).at(-1)!.text, 'Марк заходит в комнату')],
      [
        'playback',
        (j) =>
          assert.deepEqual(
            [(j as { seq: number }).seq, (j as { is_playing: boolean }).is_playing],
            [0, false],
          ),
      ],
    ];
    for (const [path, check] of reads) {
      const res = await call('GET', api(svc, `rooms/SYNC1/${path}`), { token: tokens['demo-mark'] });
      assert.equal(res.status, 200, path);
      check(res.json);
    }
  });

  it('keeps outsiders out of room data and newcomers out of a locked room', async () => {
    const cases: [string, string, string, number][] = [
      ['GET', 'rooms/SYNC1/messages', 'demo-timur', 403],
      ['GET', 'rooms/SYNC1/playback', 'demo-timur', 403],
      ['GET', 'rooms/LOCKD', 'demo-timur', 403],
      ['GET', 'rooms/LOCKD', 'demo-anya', 200],
      ['GET', 'rooms/NOPE1', 'demo-timur', 404],
    ];
    for (const [method, path, user, status] of cases) {
      const res = await call(method, api(svc, path), { token: tokens[user] });
      assert.equal(res.status, status, `${path} as ${user}`);
    }
    assert.equal((await join('LOCKD', 'demo-timur')).status, 403);
  });
});

describe('room channel', () => {
  it('refuses sockets of outsiders and of foreign pages', async () => {
    const outsider = new Client(svc, 'SYNC1', tokens['demo-timur']);
    assert.equal(await outsider.closed, 4403);
    const foreign = new Client(svc, 'SYNC1', tokens['demo-mark'], 'https://evil.example');
    await assert.rejects(foreign.opened, /HTTP 403/);
    const noToken = new Client(svc, 'SYNC1', '');
    await assert.rejects(noToken.opened, /HTTP 401/);
  });

  it('acknowledges HELLO with the state and answers clock probes with real service times', async () => {
    const c = new Client(svc, 'SYNC1', tokens['demo-mark']);
    const snapshot = await c.hello();
    assert.equal(typeof snapshot.seq, 'number');
    assert.equal(typeof snapshot.anchor_updated_at_ms, 'number');
    const sent = Date.now();
    c.send('TIME_SYNC', { client_sent_ms: sent, watch_active: true });
    const ack = (await c.next('TIME_SYNC_ACK')).payload as Record<string, number>;
    const arrived = Date.now();
    // Same machine, same clock: the service's times lie inside the round trip.
    assert.equal(ack.client_sent_ms, sent);
    assert.ok(sent <= ack.server_recv_ms && ack.server_recv_ms <= ack.server_send_ms, JSON.stringify(ack));
    assert.ok(ack.server_send_ms <= arrived);
    c.ws.close();
  });

  it('numbers accepted changes, refuses stale bases and rights not given, and tells everyone', async () => {
    await join('SYNC1', 'demo-liza', 'Лиза');
    const anya = new Client(svc, 'SYNC1', tokens['demo-anya']);
    const liza = new Client(svc, 'SYNC1', tokens['demo-liza']);
    const mark = new Client(svc, 'SYNC1', tokens['demo-mark']);
    const start = await anya.hello();
    await liza.hello();
    await mark.hello();
    const base = { base_seq: start.seq, media_epoch: start.media_epoch };

    const res = await change('SYNC1', 'demo-liza', {
      ...base,
      op: 'play',
      is_playing: true,
      position_seconds: 12.5,
    });
    assert.equal(res.status, 200);
    assert.equal(res.json.seq, (start.seq as number) + 1);
    assert.equal(res.json.anchor_position_ms, 12500);
    for (const c of [anya, liza, mark]) {
      assert.deepEqual((await c.next('STATE_BROADCAST')).payload.snapshot, res.json);
    }

    const stale: [Record<string, unknown>, number][] = [
      [base, 409],
      [{ ...base, base_seq: res.json.seq, media_epoch: 5 }, 409],
      [{ ...base, base_seq: -1 }, 400],
    ];
    for (const [b, status] of stale) {
      const r = await change('SYNC1', 'demo-mark', {
        ...b,
        op: 'pause',
        is_playing: false,
        position_seconds: 1,
      });
      assert.equal(r.status, status, JSON.stringify(b));
    }

    // The host takes Лиза's pause right away; her seek right stays.
    const perm = await call('PATCH', api(svc, 'rooms/SYNC1/participants/demo-liza/permissions'), {
      token: tokens['demo-anya'],
      body: { can_pause: false },
    });
    assert.equal(perm.status, 200);
    const cur = { base_seq: res.json.seq, media_epoch: res.json.media_epoch };
    const rights: [string, string, boolean, number, number][] = [
      ['demo-liza', 'pause', false, 12.5, 403],
      ['demo-liza', 'seek', true, 30, 200],
    ];
    for (const [user, op, playing, at, status] of rights) {
      const r = await change('SYNC1', user, { ...cur, op, is_playing: playing, position_seconds: at });
      assert.equal(r.status, status, `${user} ${op}`);
      if (status === 200) cur.base_seq = r.json.seq;
      else assert.equal(r.json.detail, 'Ведущий не выдал вам это право.');
    }
    const notHost = await call('PATCH', api(svc, 'rooms/SYNC1/participants/demo-mark/permissions'), {
      token: tokens['demo-liza'],
      body: { can_seek: false },
    });
    assert.equal(notHost.status, 403);

    // A change sent again with the same event id is applied once.
    const once = { ...cur, op: 'pause', is_playing: false, position_seconds: 31, event_id: 'e-1' };
    const first = await change('SYNC1', 'demo-anya', once);
    const again = await change('SYNC1', 'demo-anya', once);
    assert.deepEqual(again.json, first.json);
    for (const c of [anya, liza, mark]) c.ws.close();
  });

  it('judges a playback change by what it does, whatever op it names', async () => {
    await join('RIGHTS', 'demo-mark', 'Марк');
    const grant = (body: Record<string, boolean>) =>
      call('PATCH', api(svc, 'rooms/RIGHTS/participants/demo-mark/permissions'), {
        token: tokens['demo-anya'],
        body,
      });
    const state = async () =>
      (await call('GET', api(svc, 'rooms/RIGHTS/playback'), { token: tokens['demo-mark'] })).json;
    const cases: [string, Record<string, boolean>, Record<string, unknown>, number][] = [
      [
        'a "pause" that jumps, without the seek right',
        { can_seek: false, can_pause: true },
        { op: 'pause', is_playing: false, position_seconds: 600 },
        403,
      ],
      [
        'a "seek" that starts playback, without the pause right',
        { can_seek: true, can_pause: false },
        { op: 'seek', is_playing: true, position_seconds: 600 },
        403,
      ],
      [
        'a seek that keeps the room paused, with the seek right',
        { can_seek: true, can_pause: false },
        { op: 'seek', is_playing: false, position_seconds: 600 },
        200,
      ],
      [
        'a "pause" that starts playback in place, with the pause right',
        { can_seek: false, can_pause: true },
        { op: 'pause', is_playing: true, position_seconds: 600 },
        200,
      ],
    ];
    for (const [name, rights, body, status] of cases) {
      assert.equal((await grant(rights)).status, 200, name);
      const before = await state();
      const r = await change('RIGHTS', 'demo-mark', {
        ...body,
        base_seq: before.seq,
        media_epoch: before.media_epoch,
      });
      assert.equal(r.status, status, name);
      if (status === 403) assert.deepEqual(await state(), before, name);
    }
  });

  it('relays typing to the others and closes the socket of a participant the host removes', async () => {
    await join('SYNC1', 'demo-timur', 'Тимур');
    const anya = new Client(svc, 'SYNC1', tokens['demo-anya']);
    const timur = new Client(svc, 'SYNC1', tokens['demo-timur']);
    await anya.hello();
    await timur.hello();
    timur.send('TYPING', { display_name: 'Тимур', user_id: 'demo-anya' });
    assert.deepEqual((await anya.next('TYPING')).payload, { user_id: 'demo-timur', display_name: 'Тимур' });
    const kick = await call('DELETE', api(svc, 'rooms/SYNC1/participants/demo-timur'), {
      token: tokens['demo-anya'],
    });
    assert.equal(kick.status, 204);
    assert.equal(await timur.closed, 4403);
    const parts = (await anya.next('ROOM_PARTICIPANTS_UPDATED')).payload.participants as {
      user_id: string;
    }[];
    assert.ok(!parts.some((p) => p.user_id === 'demo-timur'));
    anya.ws.close();
  });
});
