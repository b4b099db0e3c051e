import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import net from 'node:net';
import { after, before, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import { startLocalService, type LocalService } from '../../test-support/start.ts';
import { signInAs, testRoute } from '../../test-support/session.ts';
import { api, call, startTestService, type TestService } from '../helpers.ts';

// What a hostile or broken client can do to the socket hub: malformed frames, silence, floods.

const within = <T>(p: Promise<T>, ms: number, what: string): Promise<T> =>
  Promise.race([
    p,
    new Promise<T>((_, reject) =>
      setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms),
    ),
  ]);

const roomUrl = (svc: { origin: string }, token: string, code = 'VMESTE') =>
  `${svc.origin.replace('http', 'ws')}/zeyo-api/ws?room_code=${code}&token=${encodeURIComponent(token)}`;

/** A room socket that has said HELLO and answers whether clock probes still come back. */
async function greetedSocket(url: string) {
  const ws = new WebSocket(url);
  const frames: { type: string; payload: Record<string, unknown> }[] = [];
  ws.on('message', (d) => frames.push(JSON.parse(d.toString())));
  await within(new Promise((r) => ws.once('open', r)), 5000, 'open');
  ws.send(JSON.stringify({ type: 'HELLO', payload: { protocol_version: 2 } }));
  const probe = async () => {
    const sent = Date.now() + Math.random();
    ws.send(JSON.stringify({ type: 'TIME_SYNC', payload: { client_sent_ms: sent } }));
    await within(
      new Promise<void>((resolve) => {
        const look = () =>
          frames.some((f) => f.type === 'TIME_SYNC_ACK' && f.payload.client_sent_ms === sent)
            ? resolve()
            : setTimeout(look, 5);
        look();
      }),
      3000,
      'clock probe answer',
    );
  };
  return { ws, frames, probe };
}

/** A real upgrade over a bare TCP connection, so that any bytes at all can follow it. */
async function rawUpgrade(svc: { origin: string }, token: string): Promise<net.Socket> {
  const { hostname, port } = new URL(svc.origin);
  const sock = net.connect(Number(port), hostname);
  await new Promise((r) => sock.once('connect', r));
  sock.write(
    `GET /zeyo-api/ws?room_code=VMESTE&token=${encodeURIComponent(token)} HTTP/1.1\r\n` +
      `Host: ${hostname}:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  let head = '';
  await within(
    new Promise<void>((resolve) => {
      const onData = (d: Buffer) => {
        head += d.toString('latin1');
        if (head.includes('\r\n\r\n')) {
          sock.off('data', onData);
          resolve();
        }
      };
      sock.on('data', onData);
    }),
    5000,
    'upgrade answer',
  );
  assert.match(head, /^HTTP\/1\.1 101/);
  return sock;
}

/** One client frame: FIN set, the given opcode, masked unless told otherwise. */
function frame(opcode: number, payload: Buffer, opts: { masked?: boolean; announce?: bigint } = {}): Buffer {
  const masked = opts.masked ?? true;
  const len = opts.announce ?? BigInt(payload.length);
  let head: Buffer;
  if (len < 126n) head = Buffer.from([0x80 | opcode, (masked ? 0x80 : 0) | Number(len)]);
  else {
    head = Buffer.alloc(10);
    head[0] = 0x80 | opcode;
    head[1] = (masked ? 0x80 : 0) | 127;
    head.writeBigUInt64BE(len, 2);
  }
  if (!masked) return Buffer.concat([head, payload]);
  const key = randomBytes(4);
  return Buffer.concat([head, key, Buffer.from(payload.map((b, i) => b ^ key[i % 4]))]);
}

describe('malformed frames', () => {
  let svc: LocalService;
  let anya: string;
  let mark: string;
  before(async () => {
    // Its own process: a fault here must show as a service that stops answering, not a dead test run.
    svc = await startLocalService();
    anya = (await signInAs(svc.origin, 'demo-anya')).access_token;
    mark = (await signInAs(svc.origin, 'demo-mark')).access_token;
  });
  after(() => svc.stop());

  it('from a signed-in user, close only that socket: the service and the other sockets go on', async () => {
    const bystander = await greetedSocket(roomUrl(svc, mark));
    const closeWith = (code: number) => {
      const b = Buffer.alloc(2);
      b.writeUInt16BE(code);
      return b;
    };
    const cases: [string, Buffer][] = [
      ['oversized', frame(0x1, Buffer.from('{}'), { announce: 1n << 40n })],
      ['invalid UTF-8', frame(0x1, Buffer.from([0x7b, 0xff, 0xfe, 0x7d]))],
      ['unmasked', frame(0x1, Buffer.from('{"type":"HELLO"}'), { masked: false })],
      ['reserved opcode', frame(0x3, Buffer.from('x'))],
      ['bad close code', frame(0x8, closeWith(999))],
    ];
    for (const [name, bytes] of cases) {
      const sock = await rawUpgrade(svc, anya);
      const ended = new Promise((r) => sock.once('close', r));
      sock.on('error', () => {});
      sock.write(bytes);
      await within(ended, 5000, `${name}: the bad socket is closed`);
      assert.equal((await call('GET', api(svc, 'health'))).status, 200, name);
      await bystander.probe();
    }
    bystander.ws.close();
  });
});

describe('silent and flooding sockets', () => {
  let svc: TestService;
  let token: string;
  before(async () => {
    svc = await startTestService({
      sockets: { handshakeMs: 300, burst: 20, perSecond: 10, strikes: 50 },
    });
    token = (await signInAs(svc.origin, 'demo-mark')).access_token;
  });
  after(() => svc.stop());

  it('closes a socket that never says HELLO after the handshake time', async () => {
    const quiet = new WebSocket(roomUrl(svc, token));
    const closed = new Promise<number>((r) => quiet.once('close', (code) => r(code)));
    const greeted = await greetedSocket(roomUrl(svc, token));
    assert.equal(await within(closed, 3000, 'the silent socket'), 4408);
    // The one that said HELLO in time stays.
    await new Promise((r) => setTimeout(r, 400));
    await greeted.probe();
    greeted.ws.close();
  });

  it('drops a flood beyond the bucket, then closes the flooder, and the others are still served', async () => {
    const other = await greetedSocket(roomUrl(svc, token));
    const flooder = await greetedSocket(roomUrl(svc, token));
    const closed = new Promise<number>((r) => flooder.ws.once('close', (code) => r(code)));
    const probe = JSON.stringify({ type: 'TIME_SYNC', payload: { client_sent_ms: 1 } });
    for (let i = 0; i < 2000; i++) flooder.ws.send(probe);
    await other.probe();
    assert.equal(await within(closed, 3000, 'the flooder'), 1008);
    const answered = flooder.frames.filter((f) => f.type === 'TIME_SYNC_ACK').length;
    assert.ok(answered > 0 && answered < 100, `answered ${answered} of 2000`);
    await other.probe();
    other.ws.close();
    assert.equal((await testRoute(svc, 'DELETE', 'faults')).status, 204);
  });
});
