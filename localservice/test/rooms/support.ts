import { WebSocket } from 'ws';
import { createUser } from '../../src/users/store.ts';
import {
  api,
  APP_ORIGIN,
  call,
  control,
  signIn,
  startTestService,
  type Answer,
  type TestService,
} from '../helpers.ts';

// What the room suites share: signed-in demo people, their calls, and a room socket that records
// every frame it gets.

export const PEOPLE = ['demo-anya', 'demo-mark', 'demo-liza', 'demo-timur'] as const;
export type Person = (typeof PEOPLE)[number];

export interface Frame {
  type: string;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  payload: Record<string, any>;
}

export const within = <T>(p: Promise<T>, ms: number, what: string): Promise<T> =>
  Promise.race([
    p,
    new Promise<T>((_, reject) =>
      setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms),
    ),
  ]);

/** A room socket that collects frames and lets a test wait for the next one of a type. */
export class Client {
  readonly frames: Frame[] = [];
  private waiters: { type: string; resolve: (f: Frame) => void }[] = [];
  readonly ws: WebSocket;
  readonly opened: Promise<void>;
  readonly closed: Promise<number>;
  constructor(svc: { origin: string }, code: string, token: string, origin = APP_ORIGIN) {
    const url = `${svc.origin.replace('http', 'ws')}/zeyo-api/ws?room_code=${code}&token=${token}`;
    this.ws = new WebSocket(url, { origin });
    this.opened = new Promise((resolve, reject) => {
      this.ws.once('open', () => resolve());
      this.ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
    });
    this.closed = new Promise((resolve) => this.ws.once('close', (c) => resolve(c)));
    this.ws.on('message', (data) => {
      const frame = JSON.parse(data.toString()) as Frame;
      const i = this.waiters.findIndex((w) => w.type === frame.type);
      if (i >= 0) this.waiters.splice(i, 1)[0].resolve(frame);
      else this.frames.push(frame);
    });
  }
  next(type: string, ms = 3000): Promise<Frame> {
    const i = this.frames.findIndex((f) => f.type === type);
    if (i >= 0) return Promise.resolve(this.frames.splice(i, 1)[0]);
    return within(new Promise((resolve) => this.waiters.push({ type, resolve })), ms, type);
  }
  /** The types of the frames received and not yet taken, in order. */
  pending(): string[] {
    return this.frames.map((f) => f.type);
  }
  /** Takes every frame received so far. */
  drain(): Frame[] {
    return this.frames.splice(0);
  }
  send(type: string, payload?: unknown) {
    this.ws.send(JSON.stringify({ type, payload }));
  }
  async hello(): Promise<Record<string, unknown>> {
    await this.opened;
    this.send('HELLO', { protocol_version: 2 });
    await this.next('HELLO_ACK');
    return (await this.next('STATE_SNAPSHOT')).payload.snapshot as Record<string, unknown>;
  }
  /** Waits until the service closes the socket; answers the close code. */
  closedWithin(ms = 3000): Promise<number> {
    return within(this.closed, ms, 'socket close');
  }
  close() {
    this.ws.close();
  }
}

/**
 * A round trip on the socket: every frame the service sent before it has arrived once it returns.
 * The clock answers it produces are taken away, so they never show among the frames a test checks.
 */
export async function settle(c: Client): Promise<void> {
  const sent = Date.now() + Math.random();
  c.send('TIME_SYNC', { client_sent_ms: sent });
  for (;;) {
    const ack = await c.next('TIME_SYNC_ACK');
    if (ack.payload.client_sent_ms === sent) return;
  }
}

/** A service of a suite's own, the demo people signed in to it, and their calls. */
export class People {
  readonly tokens = {} as Record<Person, string>;
  private running: TestService | null = null;
  get svc(): TestService {
    if (!this.running) throw new Error('the service has not been started');
    return this.running;
  }
  /** For `before`: a fresh service on a free loopback port, everyone signed in. */
  async start(): Promise<void> {
    this.running = await startTestService();
    for (const id of PEOPLE) this.tokens[id] = (await signIn(this.running, id)).access_token;
  }
  stop(): Promise<void> | undefined {
    return this.running?.stop();
  }
  call(who: Person, method: string, path: string, body?: unknown): Promise<Answer> {
    return call(method, api(this.svc, path), { token: this.tokens[who], body });
  }
  join(code: string, who: Person, name = 'Гость'): Promise<Answer> {
    return this.call(who, 'POST', `rooms/${code}/participants`, { display_name: name });
  }
  socket(code: string, who: Person): Client {
    return new Client(this.svc, code, this.tokens[who]);
  }
  /** A fresh account of its own, signed in, for tests that end someone's access for good. */
  async newcomer(name: string): Promise<{ id: string; token: string }> {
    const user = createUser(this.svc.ctx.db, { name, email: null, now: new Date() });
    return { id: user.id, token: (await signIn(this.svc, user.id)).access_token };
  }
  /** A room made by the test route; answers its code. */
  async room(code: string, fields: Record<string, unknown> = {}): Promise<string> {
    const res = await control(this.svc, 'rooms', { code, name: code, host_id: 'demo-anya', ...fields });
    if (res.status !== 200) throw new Error(`room ${code}: ${res.status} ${JSON.stringify(res.json)}`);
    return code;
  }
}
