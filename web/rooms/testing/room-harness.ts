// A room store on a fake service and hand-driven sockets, built afresh for every test.
import { afterEach, beforeEach, vi } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { FakeSocket } from '../../kit/testing/fake-socket';
import { RoomChannel } from '../channel/room-channel';
import { ServerClock } from '../clock';
import type { RoomApiLike } from '../room-state';
import { createRoomStore, sessionReader } from '../room-store';
import { pageTimers } from '../timers';
import type { RoomMessage } from '../chat/records';
import type { Participant } from '../people/records';
import type { CurrentFilm, QueueItem } from '../playlist/records';
import type { PlaybackState } from '../sync/records';
import type { Room } from '../types';

export const room: Room = {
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

export const state = (seq: number, media_epoch = 0, extra: Partial<PlaybackState> = {}): PlaybackState => ({
  seq,
  media_epoch,
  is_playing: false,
  anchor_position_ms: 0,
  anchor_updated_at_ms: 0,
  playback_rate: 1,
  video_url: null,
  ...extra,
});

export const msg = (id: string, created_at: string, extra: Partial<RoomMessage> = {}): RoomMessage => ({
  id,
  user_id: 'demo-mark',
  display_name: 'Марк',
  avatar_url: null,
  text: id,
  type: 'user',
  created_at,
  ...extra,
});

export const participant = (user_id: string, extra: Partial<Participant> = {}): Participant => ({
  id: `p-${user_id}`,
  user_id,
  display_name: user_id,
  avatar_url: null,
  joined_at: '2026-01-01T10:00:00Z',
  can_seek: false,
  can_pause: false,
  can_change_video: false,
  ...extra,
});

export const item = (id: string, position: number, extra: Partial<QueueItem> = {}): QueueItem => ({
  id,
  position,
  is_current: false,
  media: {
    title: id,
    source_type: 'direct_url',
    source_value: `https://v.example/${id}.mp4`,
    thumbnail_url: null,
  },
  ...extra,
});

export const noFilm: CurrentFilm = {
  film: null,
  match_source: null,
  media_id: null,
  season_number: null,
  episode_number: null,
};

export function fakeApi() {
  return {
    get: vi.fn(async (code: string) => ({ ...room, room_code: code })),
    join: vi.fn(async (): Promise<Participant[]> => []),
    participants: vi.fn(async (): Promise<Participant[]> => []),
    leave: vi.fn(async () => {}),
    messages: vi.fn(async (): Promise<RoomMessage[]> => []),
    send: vi.fn(async (): Promise<RoomMessage[]> => []),
    reportMessage: vi.fn(async () => {}),
    playback: vi.fn(async () => state(0)),
    updatePlayback: vi.fn<RoomApiLike['updatePlayback']>(async () => state(1)),
    setPermissions: vi.fn(async (): Promise<Participant[] | Room> => []),
    transferOwner: vi.fn(async (): Promise<Participant[] | Room> => []),
    setClosed: vi.fn(async (): Promise<Participant[] | Room> => room),
    setDescription: vi.fn(async (): Promise<Participant[] | Room> => room),
    banUser: vi.fn(async (): Promise<Participant[] | Room> => []),
    muteVoice: vi.fn(async () => true),
    queue: vi.fn(async (): Promise<QueueItem[]> => []),
    enqueue: vi.fn(async (): Promise<QueueItem[]> => []),
    queueRemove: vi.fn(async (): Promise<QueueItem[]> => []),
    queueReorder: vi.fn(async (): Promise<QueueItem[]> => []),
    currentFilm: vi.fn(async () => noFilm),
    setCurrentFilm: vi.fn(async () => noFilm),
    blocks: vi.fn(async () => new Set<string>()),
    block: vi.fn(async () => {}),
  } satisfies RoomApiLike;
}

export interface RoomHarness {
  api: ReturnType<typeof fakeApi>;
  sockets: FakeSocket[];
  store: ReturnType<typeof createRoomStore>;
  /** The socket the channel made last. */
  sock(): FakeSocket;
  /** Joins ROOM1 and completes the handshake. */
  enter(): Promise<void>;
  flush(): Promise<void>;
}

/** Аня, signed in, with a store of her own for each test of the file that calls this. */
export function roomHarness(): RoomHarness {
  const h = {
    sock: () => h.sockets[h.sockets.length - 1],
    flush: async () => void (await vi.advanceTimersByTimeAsync(0)),
    async enter() {
      await h.store.getState().join('room1');
      h.sock().open();
      h.sock().receive({ type: 'HELLO_ACK' });
    },
  } as RoomHarness;

  beforeEach(() => {
    vi.useFakeTimers();
    h.api = fakeApi();
    h.sockets = [];
    const channel = new RoomChannel((url) => {
      const s = new FakeSocket(url);
      h.sockets.push(s);
      return s;
    });
    h.store = createRoomStore({
      channel,
      clock: new ServerClock(),
      api: h.api,
      timers: pageTimers,
      session: sessionReader,
    });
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
    await h.store.getState().leave();
    vi.useRealTimers();
  });
  return h;
}
