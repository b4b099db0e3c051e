// The real stand-in for the room state's integration tests: started once per test file, Аня signed
// in as the page's user, Марк and Лиза acting from their own computers over raw HTTP and sockets.
// Only for test files that run in Node's own environment (real WebSockets, no page).
import { WebSocket } from 'undici';
import { afterAll, beforeAll, vi } from 'vitest';
import { signInAs, testRoute } from '../../../localservice/test-support/session';
import { startLocalService, type LocalService } from '../../../localservice/test-support/start';
import { setAccessToken } from '../../core/api';
import { SessionStore } from '../../core/session/session-store';
import { parseUser } from '../../core/session/user';
import { RoomApi } from '../api';
import type { ServerFrame } from '../channel/frames';
import { RoomChannel, type SocketLike } from '../channel/room-channel';
import { ServerClock } from '../clock';
import type { RoomApiLike } from '../room-state';
import { createRoomStore, sessionReader } from '../room-store';
import { pageTimers } from '../timers';

export type Person = 'demo-anya' | 'demo-mark' | 'demo-liza';

export interface StandIn {
  readonly svc: LocalService;
  /** A call to the service as one of the three. */
  call(person: Person, method: string, path: string, body?: unknown): Promise<Response>;
  /** A test switch of the stand-in. */
  control(route: string, body?: unknown): Promise<{ status: number; json: unknown }>;
  /** Someone else in a room: a raw channel with the frames it received. */
  channel(person: Person, code: string): { channel: RoomChannel; frames: ServerFrame[] };
}

// The shared test set-up clears local storage after every test; Node has none of its own.
const stored = new Map<string, string>();
(globalThis as { localStorage?: unknown }).localStorage = {
  getItem: (k: string) => stored.get(k) ?? null,
  setItem: (k: string, v: string) => void stored.set(k, String(v)),
  removeItem: (k: string) => void stored.delete(k),
  clear: () => stored.clear(),
};

export const socket = (url: string) => new WebSocket(url) as unknown as SocketLike;

/** Аня's room store, as the page builds it, on real sockets. */
export function makeRoomStore(api: RoomApiLike = RoomApi) {
  return createRoomStore({
    channel: new RoomChannel(socket),
    clock: new ServerClock(),
    api,
    timers: pageTimers,
    session: sessionReader,
  });
}

export const waitFor = <T>(fn: () => T, timeout = 8000) => vi.waitFor(fn, { timeout, interval: 20 });

export function startStandIn(): StandIn {
  const tokens = {} as Record<Person, string>;
  const channels: RoomChannel[] = [];
  let svc!: LocalService;

  beforeAll(async () => {
    svc = await startLocalService();
    // The page as the shell shows it: the bridge names the service.
    (globalThis as { window?: unknown }).window = {};
    window.__ZEYO_BRIDGE__ = {
      serviceOrigin: svc.origin,
      windowLabel: 'main',
      invoke: () => Promise.reject(new Error('no shell here')),
      listen: () => () => {},
      emit: () => Promise.resolve(),
    };
    for (const id of ['demo-anya', 'demo-mark', 'demo-liza'] as const) {
      tokens[id] = (await signInAs(svc.origin, id)).access_token;
    }
    const anya = await signInAs(svc.origin, 'demo-anya');
    SessionStore.setState({ state: 'authorized', user: parseUser(anya.user), token: anya.access_token });
    setAccessToken(anya.access_token);
    tokens['demo-anya'] = anya.access_token;
  }, 60_000);

  afterAll(async () => {
    for (const c of channels) c.disconnect();
    await svc?.stop();
    delete (globalThis as { window?: unknown }).window;
  });

  return {
    get svc() {
      return svc;
    },
    call(person, method, path, body) {
      const headers: Record<string, string> = { authorization: `Bearer ${tokens[person]}` };
      if (body !== undefined) headers['content-type'] = 'application/json';
      return fetch(`${svc.origin}/zeyo-api/${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    },
    control: (route, body) => testRoute(svc, 'POST', route, body),
    channel(person, code) {
      const frames: ServerFrame[] = [];
      const channel = new RoomChannel(socket);
      channels.push(channel);
      channel.onMessage((m) => frames.push(m));
      channel.connect(code, tokens[person]);
      return { channel, frames };
    },
  };
}
