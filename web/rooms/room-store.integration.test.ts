// @vitest-environment node
// The room state and its channel against a real stand-in: real HTTP, real WebSockets, real SQLite.
// Node's own environment, so that the sockets are Node's WebSocket client with its own events.
import { createHash, randomBytes } from 'node:crypto';
import { WebSocket } from 'undici';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { startLocalService, type LocalService } from '../../localservice/test-support/start';
import { setAccessToken } from '../core/api';
import { SessionStore } from '../core/session/session-store';
import type { User } from '../core/session/user';
import { RoomApi } from './api';
import { ServerClock } from './clock';
import { RoomChannel, type SocketLike } from './channel/room-channel';
import type { ServerFrame } from './channel/frames';
import { createRoomStore, sessionReader } from './room-store';
import { pageTimers } from './timers';

let svc: LocalService;
const tokens: Record<string, string> = {};

async function signIn(userId: string): Promise<{ access_token: string; user: User }> {
  const verifier = randomBytes(48).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  const start = await (await post('zeyo-api/auth/oauth/yandex/start', { app_challenge: challenge })).json();
  const flow = new URL(start.url).searchParams.get('flow')!;
  const page = await (
    await fetch(`${svc.origin}/zeyo-auth/local/choose`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ flow, user_id: userId }).toString(),
    })
  ).text();
  const ticket = decodeURIComponent(/zeyo:\/\/auth\?ticket=([^"&]+)/.exec(page)![1]);
  const body = { ticket, app_verifier: verifier, dissemination_consent: true };
  return (await post('zeyo-api/auth/oauth/redeem', body)).json();
}

function post(path: string, body: unknown, token?: string, method = 'POST') {
  const headers: Record<string, string> = { 'content-type': 'application/json' };
  if (token) headers.authorization = `Bearer ${token}`;
  return fetch(`${svc.origin}/${path}`, { method, headers, body: JSON.stringify(body) });
}
const control = (path: string, body: unknown) =>
  fetch(`${svc.origin}/zeyo-api/__test/${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-zeyo-test-secret': svc.secret },
    body: JSON.stringify(body),
  });

// The shared test set-up clears local storage after every test; Node has none of its own.
const stored = new Map<string, string>();
(globalThis as { localStorage?: unknown }).localStorage = {
  getItem: (k: string) => stored.get(k) ?? null,
  setItem: (k: string, v: string) => void stored.set(k, String(v)),
  removeItem: (k: string) => void stored.delete(k),
  clear: () => stored.clear(),
};

const socket = (url: string) => new WebSocket(url) as unknown as SocketLike;
const clock = new ServerClock();
const RoomStore = createRoomStore({
  channel: new RoomChannel(socket),
  clock,
  api: RoomApi,
  timers: pageTimers,
  session: sessionReader,
});

/** Марк, on his own computer: a raw channel and his own token. */
function markChannel(code: string) {
  const frames: ServerFrame[] = [];
  const channel = new RoomChannel(socket);
  channel.onMessage((m) => frames.push(m));
  channel.connect(code, tokens['demo-mark']);
  return { channel, frames };
}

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
  for (const id of ['demo-anya', 'demo-mark', 'demo-liza']) tokens[id] = (await signIn(id)).access_token;
  const anya = await signIn('demo-anya');
  SessionStore.setState({ state: 'authorized', user: anya.user, token: anya.access_token });
  setAccessToken(anya.access_token);
  tokens['demo-anya'] = anya.access_token;
  // Лиза hosts: Аня is an ordinary participant there, with rights Лиза can take away.
  await control('rooms', {
    code: 'KINO7',
    name: 'Кино у Лизы',
    host_id: 'demo-liza',
    participant_ids: ['demo-mark'],
  });
}, 60_000);

afterEach(async () => {
  await RoomStore.getState().leave();
});
afterAll(async () => {
  await svc?.stop();
  delete (globalThis as { window?: unknown }).window;
});

const waitFor = <T>(fn: () => T) => vi.waitFor(fn, { timeout: 8000, interval: 20 });

describe('joining and leaving', () => {
  it('enters the room whose code is the trimmed upper-cased text, connects and gets the state', async () => {
    await RoomStore.getState().join('  kino7 ');
    const s = RoomStore.getState();
    expect(s.room?.room_code).toBe('KINO7');
    expect(s.error).toBeNull();
    expect(s.joining).toBe(false);
    expect(s.participants.map((p) => p.user_id).sort()).toEqual(['demo-anya', 'demo-mark']);
    expect(s.messages.at(-1)?.text).toBe('Аня заходит в комнату');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    await waitFor(() => expect(RoomStore.getState().playback?.seq).toBeTypeOf('number'));
  });

  it('leaves: everything reset, the service no longer counts her, a late answer of the old join lands nowhere', async () => {
    await RoomStore.getState().join('KINO7');
    await RoomStore.getState().leave();
    expect(RoomStore.getState()).toMatchObject({
      room: null,
      playback: null,
      status: 'disconnected',
      participants: [],
    });
    const list = await (
      await fetch(`${svc.origin}/zeyo-api/rooms/KINO7/participants`, {
        headers: { authorization: `Bearer ${tokens['demo-mark']}` },
      })
    ).json();
    expect(list.map((p: { user_id: string }) => p.user_id)).toEqual(['demo-mark']);

    const pending = RoomStore.getState().join('KINO7');
    await RoomStore.getState().leave();
    await pending;
    expect(RoomStore.getState().room).toBeNull();
    expect(RoomStore.getState().status).toBe('disconnected');
  });

  it('reports an unknown room with the service sentence', async () => {
    await RoomStore.getState().join('NOSUCH');
    expect(RoomStore.getState()).toMatchObject({
      room: null,
      error: 'Не удалось войти в комнату. Комната не найдена.',
    });
  });
});

describe('playback between two people', () => {
  it('a change by one reaches the other, and the sender hears its own broadcast too', async () => {
    await RoomStore.getState().join('KINO7');
    const mark = markChannel('KINO7');
    await waitFor(() => expect(mark.channel.status).toBe('connected'));
    await waitFor(() => expect(RoomStore.getState().playback).not.toBeNull());
    const before = RoomStore.getState().playback!;

    expect(await RoomStore.getState().control('play', true, 42)).toBeNull();
    const accepted = RoomStore.getState().playback!;
    expect(accepted).toMatchObject({ seq: before.seq + 1, is_playing: true, anchor_position_ms: 42_000 });
    await waitFor(() =>
      expect(mark.frames.find((f) => f.type === 'STATE_BROADCAST')?.state).toMatchObject({
        seq: accepted.seq,
      }),
    );

    // Марк pauses from his side; Аня's state follows the broadcast.
    const res = await post(
      'zeyo-api/rooms/KINO7/playback',
      { op: 'pause', is_playing: false, position_seconds: 50, base_seq: accepted.seq, media_epoch: 0 },
      tokens['demo-mark'],
    );
    expect(res.status).toBe(200);
    await waitFor(() =>
      expect(RoomStore.getState().playback).toMatchObject({ seq: accepted.seq + 1, is_playing: false }),
    );

    // Марк's typing shows for Аня under his name.
    mark.channel.sendTyping('Марк');
    await waitFor(() => expect(RoomStore.getState().typing).toEqual({ 'demo-mark': 'Марк' }));
    mark.channel.disconnect();
  });

  it('retries once on a stale base, and says so when the right was taken away', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().playback).not.toBeNull());
    const held = RoomStore.getState().playback!;
    // Pretend a newer state never reached us: the first attempt is refused as stale, the retry wins.
    const res = await post(
      'zeyo-api/rooms/KINO7/playback',
      { op: 'seek', is_playing: held.is_playing, position_seconds: 5, base_seq: held.seq, media_epoch: 0 },
      tokens['demo-mark'],
    );
    expect(res.status).toBe(200);
    RoomStore.setState({ playback: held });
    await RoomStore.getState().seekTo(90);
    expect(RoomStore.getState().error).toBeNull();
    expect(RoomStore.getState().playback).toMatchObject({ seq: held.seq + 2, anchor_position_ms: 90_000 });

    const taken = await post(
      'zeyo-api/rooms/KINO7/participants/demo-anya/permissions',
      { can_pause: false },
      tokens['demo-liza'],
      'PATCH',
    );
    expect(taken.status).toBe(200);
    // Starting the paused room is what needs the pause right; the position stays where it is.
    expect(await RoomStore.getState().control('play', true, 90)).toBe('Ведущий не выдал вам это право.');
    await RoomStore.getState().seekTo(-5); // the seek right stays; a negative time means the start
    expect(RoomStore.getState().playback?.anchor_position_ms).toBe(0);
  });

  it('comes back by itself after the connection is cut', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    const seen: string[] = [];
    const off = RoomStore.subscribe((s, prev) => {
      if (s.status !== prev.status) seen.push(s.status);
    });
    await control('faults', { drop_sockets: true });
    await waitFor(() => expect(seen).toContain('disconnected'));
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    off();
  });
});

describe('a participant the host removes', () => {
  // Her channel is closed and her leaving announced; either tells her store at once, long before
  // the chat poll (every 2.5 s) would find out.
  it('is out of the room within 2 s with a sentence', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    const res = await post('zeyo-api/rooms/KINO7/participants/demo-anya', {}, tokens['demo-liza'], 'DELETE');
    expect(res.status).toBe(204);
    await vi.waitFor(
      () =>
        expect(RoomStore.getState()).toMatchObject({
          room: null,
          status: 'disconnected',
          error: 'Вы больше не участник этой комнаты.',
        }),
      { timeout: 2000, interval: 20 },
    );
  });
});
