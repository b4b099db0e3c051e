import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../core/api';
import { SessionStore } from '../core/session/session-store';
import type { RoomApi } from './api';
import { FakeSocket } from './channel/fake-socket';
import { RoomChannel } from './channel/room-channel';
import { ServerClock } from './clock';
import { acceptsState, createRoomStore, expectedPosition, roomMediaLink } from './store';
import type { CurrentFilm, PlaybackState, Room, RoomMessage } from './types';

const room: Room = {
  room_id: 'r1',
  room_code: 'ROOM1',
  room_name: 'Комната',
  description: null,
  owner_id: 'demo-liza',
  is_locked: false,
  is_public: true,
  current_media: null,
  video_url: null,
  playback_source: 'direct',
};
const state = (seq: number, media_epoch = 0, extra: Partial<PlaybackState> = {}): PlaybackState => ({
  seq,
  media_epoch,
  is_playing: false,
  anchor_position_ms: 0,
  anchor_updated_at_ms: 0,
  playback_rate: 1,
  video_url: null,
  ...extra,
});
const msg = (id: string, created_at: string, extra: Partial<RoomMessage> = {}): RoomMessage => ({
  id,
  user_id: 'demo-mark',
  display_name: 'Марк',
  avatar_url: null,
  text: id,
  type: 'user',
  created_at,
  ...extra,
});
const noFilm: CurrentFilm = {
  film: null,
  match_source: null,
  media_id: null,
  season_number: null,
  episode_number: null,
};

function fakeApi() {
  return {
    get: vi.fn(async () => room),
    join: vi.fn(async () => []),
    participants: vi.fn(async () => []),
    leave: vi.fn(async () => {}),
    messages: vi.fn(async (): Promise<RoomMessage[]> => []),
    playback: vi.fn(async () => state(0)),
    updatePlayback: vi.fn<typeof RoomApi.updatePlayback>(async () => state(1)),
    setPermissions: vi.fn(async () => []),
    queue: vi.fn(async () => []),
    currentFilm: vi.fn(async () => noFilm),
    blocks: vi.fn(async () => new Set<string>()),
  } satisfies typeof RoomApi;
}

let api: ReturnType<typeof fakeApi>;
let sockets: FakeSocket[];
let store: ReturnType<typeof createRoomStore>;
const sock = () => sockets[sockets.length - 1];
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  api = fakeApi();
  sockets = [];
  const channel = new RoomChannel((url) => {
    const s = new FakeSocket(url);
    sockets.push(s);
    return s;
  });
  store = createRoomStore({ channel, clock: new ServerClock(), api });
  SessionStore.setState({
    user: {
      id: 'demo-anya',
      name: 'Аня',
      username: 'anya',
      avatar_url: null,
      email: null,
      profile_completed: true,
      dissemination_consent: true,
    },
    token: 'tok',
  });
});
afterEach(async () => {
  await store.getState().leave();
  vi.useRealTimers();
});

async function enter() {
  await store.getState().join('room1');
  sock().open();
  sock().receive({ type: 'HELLO_ACK' });
}

describe('state frames', () => {
  it.each([
    ['nothing held', null, state(1), true],
    ['newer seq', state(9), state(10), true],
    ['equal seq', state(9), state(9, 0, { is_playing: true }), true],
    ['older seq', state(9), state(7), false],
    ['older seq of a newer video', state(9, 1), state(7, 2), true],
    ['older seq, older video', state(9, 2), state(7, 1), false],
  ])('%s', (_n, held, next, accepted) => {
    expect(acceptsState(held, next)).toBe(accepted);
  });

  it('takes a state of a newer video and fetches its film again, drops a stale one', async () => {
    await enter();
    sock().receive({ type: 'STATE_SNAPSHOT', payload: { snapshot: state(9) } });
    const filmCalls = api.currentFilm.mock.calls.length;
    sock().receive({ type: 'STATE_BROADCAST', payload: state(7) });
    expect(store.getState().playback?.seq).toBe(9);
    expect(api.currentFilm.mock.calls.length).toBe(filmCalls);
    sock().receive({ type: 'STATE_BROADCAST', payload: { snapshot: state(7, 1) } });
    expect(store.getState().playback).toMatchObject({ seq: 7, media_epoch: 1 });
    await flush();
    expect(api.currentFilm.mock.calls.length).toBe(filmCalls + 1);
    // Unreadable states are never taken.
    sock().receive({ type: 'STATE_BROADCAST', payload: { seq: 'x' } });
    expect(store.getState().playback?.seq).toBe(7);
  });
});

describe('joining', () => {
  it('keeps nothing of a room left while its answers were on the way', async () => {
    let answer!: (list: RoomMessage[]) => void;
    api.messages.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const joining = store.getState().join('ROOM1');
    await flush();
    await store.getState().leave();
    answer([msg('late', '2026-01-01')]);
    await joining;
    expect(store.getState()).toMatchObject({ room: null, messages: [], joining: false });
    expect(sockets).toHaveLength(0);
  });

  it('goes on when registering as participant fails, and says why when the room cannot be read', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    api.join.mockRejectedValueOnce(new ApiError(500, null));
    await store.getState().join('ROOM1');
    expect(store.getState().room?.room_code).toBe('ROOM1');
    expect(warn).toHaveBeenCalledWith('join participant (не критично)', expect.anything());
    api.get.mockRejectedValueOnce(new ApiError(403, 'Комната закрыта для новых участников.'));
    await store.getState().join('ROOM1');
    expect(store.getState()).toMatchObject({
      room: null,
      error: 'Не удалось войти в комнату. Комната закрыта для новых участников.',
    });
  });

  it('asks for the film up to three times, 3 s apart, until one is matched', async () => {
    const film = { ...noFilm, film: { id: 'f1', title: 'Фильм', poster_url: null, release_year: 2001 } };
    api.currentFilm
      .mockResolvedValueOnce(noFilm)
      .mockRejectedValueOnce(new Error('down'))
      .mockResolvedValueOnce(film);
    await store.getState().join('ROOM1');
    expect(api.currentFilm).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(api.currentFilm).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.getState().film?.film?.id).toBe('f1');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(api.currentFilm).toHaveBeenCalledTimes(3);
  });
});

describe('chat', () => {
  it('polls every 2.5 s exactly while the channel is down, and shows each message once', async () => {
    const heard: string[][] = [];
    store.onNewMessages((list) => heard.push(list.map((m) => m.id)));
    api.messages.mockResolvedValue([msg('a', '2026-01-01T10:00')]);
    await store.getState().join('ROOM1');
    expect(heard).toEqual([]); // history counts as seen
    api.messages.mockResolvedValue([msg('a', '2026-01-01T10:00'), msg('b', '2026-01-01T10:02')]);
    await vi.advanceTimersByTimeAsync(2500);
    expect(heard).toEqual([['b']]);
    sock().open();
    sock().receive({ type: 'HELLO_ACK' });
    sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('b', '2026-01-01T10:02') } });
    sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('c', '2026-01-01T10:01') } });
    const polls = api.messages.mock.calls.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(api.messages.mock.calls.length).toBe(polls);
    expect(store.getState().messages.map((m) => m.id)).toEqual(['a', 'c', 'b']);
    expect(heard).toEqual([['b'], ['c']]);
    sock().drop();
    await vi.advanceTimersByTimeAsync(2500);
    expect(api.messages.mock.calls.length).toBe(polls + 1);
  });

  it('refreshes the participants on a system message', async () => {
    await enter();
    api.participants.mockResolvedValueOnce([]);
    sock().receive({
      type: 'ROOM_MESSAGE_CREATED',
      payload: { message: msg('s', '2026', { type: 'SYSTEM' }) },
    });
    expect(api.participants).toHaveBeenCalledTimes(1);
  });

  it('shows typing for 4 s after the last signal, never for oneself, and not after the message', async () => {
    await enter();
    const typing = (user_id: string, display_name = '') =>
      sock().receive({ type: 'TYPING', payload: { user_id, display_name } });
    typing('demo-anya', 'Аня');
    typing('demo-mark', 'Марк');
    typing('demo-liza');
    expect(store.getState().typing).toEqual({ 'demo-mark': 'Марк', 'demo-liza': 'Участник' });
    await vi.advanceTimersByTimeAsync(3000);
    typing('demo-mark', 'Марк');
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().typing).toEqual({ 'demo-mark': 'Марк' });
    sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('m', '2026') } });
    expect(store.getState().typing).toEqual({});
  });

  it('sends the typing signal at most once in 2 s', async () => {
    await enter();
    const sent = () => sock().sent.filter((f) => f.type === 'TYPING').length;
    store.getState().notifyTyping();
    store.getState().notifyTyping();
    await vi.advanceTimersByTimeAsync(1999);
    store.getState().notifyTyping();
    expect(sent()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    store.getState().notifyTyping();
    expect(sent()).toBe(2);
  });
});

describe('playback changes', () => {
  it.each([
    ['409 then success: retried on a fresh base', [new ApiError(409, null)], null, 2],
    [
      '409 twice: the service text',
      [
        new ApiError(409, 'Состояние комнаты уже изменилось.'),
        new ApiError(409, 'Состояние комнаты уже изменилось.'),
      ],
      'Состояние комнаты уже изменилось.',
      2,
    ],
    ['403: the right is missing', [new ApiError(403, 'x')], 'Ведущий не выдал вам это право.', 1],
  ])('%s', async (_n, failures, result, calls) => {
    await enter();
    sock().receive({ type: 'STATE_SNAPSHOT', payload: { snapshot: state(4) } });
    api.playback.mockResolvedValue(state(6, 1));
    for (const f of failures) api.updatePlayback.mockRejectedValueOnce(f);
    api.updatePlayback.mockResolvedValueOnce(state(7, 1, { anchor_position_ms: 30_000 }));
    expect(await store.getState().control('seek', false, 30)).toBe(result);
    expect(api.updatePlayback).toHaveBeenCalledTimes(calls);
    expect(api.updatePlayback.mock.calls[0][1]).toMatchObject({
      base_seq: 4,
      media_epoch: 0,
      position_seconds: 30,
    });
    if (calls === 2)
      expect(api.updatePlayback.mock.calls[1][1]).toMatchObject({ base_seq: 6, media_epoch: 1 });
    if (result === null) expect(store.getState().playback?.seq).toBe(7);
  });

  it('seeks keeping the play state, and tells a failed seek in the error line', async () => {
    await enter();
    sock().receive({ type: 'STATE_SNAPSHOT', payload: state(2, 0, { is_playing: true }) });
    api.updatePlayback.mockRejectedValueOnce(new ApiError(500, 'Сервис занят.'));
    await store.getState().seekTo(-3);
    expect(api.updatePlayback.mock.calls[0][1]).toMatchObject({
      op: 'seek',
      is_playing: true,
      position_seconds: 0,
    });
    expect(store.getState().error).toBe('Не удалось перемотать. Сервис занят.');
  });
});

describe('room announcements', () => {
  it('keeps the room record, playlist and participants as the channel says', async () => {
    await enter();
    const item = (id: string, position: number) => ({
      id,
      position,
      is_current: false,
      media: { title: id },
    });
    sock().receive({ type: 'ROOM_QUEUE_UPDATED', payload: { items: [item('b', 2), item('a', 1)] } });
    sock().receive({ type: 'ROOM_QUEUE_UPDATED', payload: { items: 'nonsense' } });
    expect(store.getState().queue.map((q) => q.id)).toEqual(['a', 'b']);
    sock().receive({ type: 'ROOM_LOCK_STATE_CHANGED', payload: { is_locked: true } });
    expect(store.getState().room).toMatchObject({ room_code: 'ROOM1', is_locked: true, is_public: false });
    sock().receive({ type: 'room_state_changed', payload: { room: { ...room, room_name: 'Новое имя' } } });
    expect(store.getState().room?.room_name).toBe('Новое имя');
    sock().receive({ type: 'ROOM_PARTICIPANTS_UPDATED', payload: {} });
    expect(store.getState().participants).toEqual([]);
  });

  it('leaves a deleted room and says so', async () => {
    await enter();
    sock().receive({ type: 'ROOM_DELETED' });
    await flush();
    expect(store.getState()).toMatchObject({ room: null, status: 'disconnected', error: 'Комнату удалили.' });
    expect(api.leave).toHaveBeenCalledWith('ROOM1', 'demo-anya');
  });
});

describe('derived values', () => {
  it('computes the position on the service clock', () => {
    const clock = new ServerClock(() => 10_000);
    clock.addSample(10_000, 12_000, 12_000, 10_000); // service 2 s ahead
    const playing = state(1, 0, {
      is_playing: true,
      anchor_position_ms: 5000,
      anchor_updated_at_ms: 11_000,
      playback_rate: 2,
    });
    expect(expectedPosition(playing, clock)).toBe(7); // 5 s + 1 s elapsed at double speed
    expect(expectedPosition({ ...playing, is_playing: false }, clock)).toBe(5);
    expect(expectedPosition({ ...playing, anchor_updated_at_ms: 99_000 }, clock)).toBe(5);
  });

  it.each([
    ['state link first', 'https://a', { source_value: 'https://b' }, 'https://c', 'https://a'],
    ['then the current media', '', { source_value: 'https://b' }, 'https://c', 'https://b'],
    ['then the room link', null, null, 'https://c', 'https://c'],
    ['none', null, null, null, null],
  ])('media link: %s', (_n, playLink, media, roomLink, expected) => {
    const r = {
      ...room,
      video_url: roomLink,
      current_media: media && {
        id: 'm',
        source_type: 'direct_url' as const,
        title: null,
        thumbnail_url: null,
        ...media,
      },
    };
    expect(roomMediaLink(r, state(1, 0, { video_url: playLink }))).toBe(expected);
  });
});
