// The room the user is in: joining and leaving, the room's records kept current from the room channel
// (and by polling the chat while it is down), and the operations the room's screens perform.
import { ApiError, errorText } from '../core/api';
import { SessionStore } from '../core/session/session-store';
import { createGeneration } from '../kit/generation';
import { displayName } from '../kit/format';
import { defineStore, type Store } from '../kit/store';
import { RoomApi, type PlaybackOp } from './api';
import { serverClock, type ServerClock } from './clock';
import { decodeRoomEvent, type RoomEvent } from './channel/frames';
import { roomChannel, type ChannelStatus, type RoomChannel } from './channel/room-channel';
import {
  byPosition,
  type CurrentFilm,
  type Participant,
  type PlaybackState,
  type QueueItem,
  type Room,
  type RoomMessage,
} from './types';

export const CHAT_POLL_MS = 2500;
export const TYPING_SHOWN_MS = 4000;
export const TYPING_EVERY_MS = 2000;
export const FILM_ATTEMPTS = 3;
export const FILM_RETRY_MS = 3000;
const PLACEHOLDER_USER_ID = 'cached';

export interface RoomState {
  room: Room | null;
  participants: Participant[];
  messages: RoomMessage[];
  playback: PlaybackState | null;
  queue: QueueItem[];
  film: CurrentFilm | null;
  blocked: ReadonlySet<string>;
  typing: Readonly<Record<string, string>>;
  status: ChannelStatus;
  error: string | null;
  joining: boolean;

  join(code: string): Promise<void>;
  leave(): Promise<void>;
  control(op: PlaybackOp, playing: boolean, seconds: number): Promise<string | null>;
  seekTo(seconds: number): Promise<void>;
  setPermissions(
    userId: string,
    perms: { can_seek: boolean; can_pause: boolean; can_change_video: boolean },
  ): Promise<string | null>;
  notifyTyping(): void;
}

export interface RoomDeps {
  channel: RoomChannel;
  clock: ServerClock;
  api: typeof RoomApi;
}

const initial = {
  room: null,
  participants: [],
  messages: [],
  playback: null,
  queue: [],
  film: null,
  typing: {},
  status: 'disconnected' as ChannelStatus,
  error: null,
  joining: false,
};

/**
 * Whether a state frame replaces the held state: a newer or equal number, or a newer video.
 * An equal number is taken again so a repeated announcement can correct a local guess.
 */
export function acceptsState(held: PlaybackState | null, next: PlaybackState): boolean {
  if (!held) return true;
  return next.seq >= held.seq || next.media_epoch > held.media_epoch;
}

const createdAt = (m: RoomMessage) => m.created_at ?? '';

export function createRoomStore(deps: RoomDeps): Store<RoomState> & {
  onNewMessages(listener: (messages: RoomMessage[]) => void): () => void;
} {
  const gen = createGeneration();
  let unsubscribe: (() => void)[] = [];
  let pollTimer: ReturnType<typeof setInterval> | null = null;
  const typingTimers = new Map<string, ReturnType<typeof setTimeout>>();
  let lastTypingSent = -Infinity;
  const newMessageListeners = new Set<(m: RoomMessage[]) => void>();

  const me = () => SessionStore.getState().user;

  const store = defineStore<RoomState>((set, get) => {
    /** Applies `fn` only while the join it was started for is still the current one. */
    const whileCurrent = (g: number, fn: () => void) => {
      if (gen.isCurrent(g)) fn();
    };

    function merge(incoming: RoomMessage[], notify = true): void {
      const held = new Map(get().messages.map((m) => [m.id, m]));
      const fresh: RoomMessage[] = [];
      for (const m of incoming) {
        if (held.has(m.id)) continue;
        held.set(m.id, m);
        fresh.push(m);
      }
      if (!fresh.length) return;
      // A stable sort keeps equal times in the order they were held.
      const all = [...held.values()].sort((a, b) =>
        createdAt(a) < createdAt(b) ? -1 : createdAt(a) > createdAt(b) ? 1 : 0,
      );
      set({ messages: all });
      if (notify) for (const l of [...newMessageListeners]) l(fresh);
    }

    function stopTyping(userId: string): void {
      const t = typingTimers.get(userId);
      if (t !== undefined) clearTimeout(t);
      typingTimers.delete(userId);
      if (userId in get().typing) {
        const next = { ...get().typing };
        delete next[userId];
        set({ typing: next });
      }
    }

    function updatePoll(status: ChannelStatus, code: string, g: number): void {
      if (status === 'connected') {
        if (pollTimer !== null) clearInterval(pollTimer);
        pollTimer = null;
        return;
      }
      if (pollTimer !== null) return;
      pollTimer = setInterval(() => {
        deps.api.messages(code).then(
          (list) => whileCurrent(g, () => merge(list)),
          () => {},
        );
      }, CHAT_POLL_MS);
    }

    async function fetchFilm(code: string, g: number): Promise<void> {
      for (let attempt = 0; attempt < FILM_ATTEMPTS; attempt++) {
        if (attempt > 0) await new Promise((r) => setTimeout(r, FILM_RETRY_MS));
        if (!gen.isCurrent(g)) return;
        const film = await deps.api.currentFilm(code).catch(() => null);
        if (!gen.isCurrent(g)) return;
        if (!film) continue;
        set({ film });
        if (film.film || film.match_source === 'manual') return;
      }
    }

    function handle(ev: RoomEvent, code: string, g: number): void {
      switch (ev.type) {
        case 'ROOM_MESSAGE_CREATED': {
          const m = ev.message;
          if (!m) return;
          merge([m]);
          if (m.type.toLowerCase() === 'system') {
            deps.api.participants(code).then(
              (list) => whileCurrent(g, () => set({ participants: list })),
              () => {},
            );
          }
          if (m.user_id && m.user_id in get().typing) stopTyping(m.user_id);
          return;
        }
        case 'ROOM_QUEUE_UPDATED':
          if (ev.items) set({ queue: byPosition(ev.items) });
          return;
        case 'ROOM_STATE_CHANGED':
          if (ev.room) set({ room: ev.room });
          return;
        case 'ROOM_CURRENT_FILM_CHANGED':
          void fetchFilm(code, g);
          return;
        case 'ROOM_LOCK_STATE_CHANGED': {
          const room = get().room;
          if (room) set({ room: { ...room, is_locked: ev.isLocked, is_public: ev.isPublic } });
          return;
        }
        case 'ROOM_PARTICIPANTS_UPDATED':
          set({ participants: ev.participants });
          return;
        case 'STATE_SNAPSHOT':
        case 'STATE_BROADCAST': {
          const held = get().playback;
          if (!ev.state || !acceptsState(held, ev.state)) return;
          set({ playback: ev.state });
          if (held && ev.state.media_epoch > held.media_epoch) void fetchFilm(code, g);
          return;
        }
        case 'TIME_SYNC_ACK':
          deps.clock.addSample(ev.clientSentMs, ev.serverRecvMs, ev.serverSendMs);
          return;
        case 'TYPING': {
          if (ev.userId === me()?.id) return;
          const prev = typingTimers.get(ev.userId);
          if (prev !== undefined) clearTimeout(prev);
          typingTimers.set(
            ev.userId,
            setTimeout(() => whileCurrent(g, () => stopTyping(ev.userId)), TYPING_SHOWN_MS),
          );
          set({ typing: { ...get().typing, [ev.userId]: ev.displayName || 'Участник' } });
          return;
        }
        case 'ROOM_DELETED':
          void get()
            .leave()
            .then(() => {
              // Only if no other room was entered meanwhile.
              if (!get().room && !get().joining) set({ error: 'Комнату удалили.' });
            });
          return;
        case 'HELLO_ACK':
        case 'OTHER':
          return;
      }
    }

    async function freshPlayback(code: string): Promise<PlaybackState> {
      return deps.api.playback(code);
    }

    /** Leaves at once; the returned promise is the service being told, which never fails. */
    function leaveHere(): Promise<void> {
      const code = get().room?.room_code ?? null;
      gen.next();
      for (const off of unsubscribe) off();
      unsubscribe = [];
      deps.channel.disconnect();
      if (pollTimer !== null) clearInterval(pollTimer);
      pollTimer = null;
      for (const t of typingTimers.values()) clearTimeout(t);
      typingTimers.clear();
      deps.clock.reset();
      set({ ...initial });
      const userId = me()?.id;
      if (!code || !userId || userId === PLACEHOLDER_USER_ID) return Promise.resolve();
      return deps.api.leave(code, userId).catch(() => {});
    }

    return {
      ...initial,
      blocked: new Set<string>(),

      async join(rawCode) {
        const code = rawCode.trim().toUpperCase();
        if (!code) return;
        // The old room is left and this join's generation taken at once, so a leave called
        // right after this join still cancels it.
        const leaving = leaveHere();
        const g = gen.next();
        set({ joining: true, error: null });
        try {
          // Told before joining again, so that leaving cannot undo a fresh entry into the same room.
          await leaving;
          if (!gen.isCurrent(g)) return;
          const room = await deps.api.get(code);
          if (!gen.isCurrent(g)) return;
          set({ room });
          const user = me();
          try {
            const list = await deps.api.join(code, displayName(user, 'Гость'), user?.avatar_url ?? null);
            whileCurrent(g, () => set({ participants: list }));
          } catch (e) {
            console.warn('join participant (не критично)', e);
          }
          if (!gen.isCurrent(g)) return;
          void fetchFilm(code, g);
          deps.api.queue(code).then(
            (items) => whileCurrent(g, () => set({ queue: byPosition(items) })),
            () => {},
          );
          deps.api.blocks().then(
            (ids) => whileCurrent(g, () => set({ blocked: ids })),
            () => {},
          );
          const history = await deps.api.messages(code).catch(() => [] as RoomMessage[]);
          if (!gen.isCurrent(g)) return;
          merge(history, false);
          unsubscribe = [
            deps.channel.onStatus((status) =>
              whileCurrent(g, () => {
                set({ status });
                updatePoll(status, code, g);
              }),
            ),
            deps.channel.onMessage((m) => whileCurrent(g, () => handle(decodeRoomEvent(m), code, g))),
          ];
          deps.channel.connect(code, SessionStore.getState().token ?? '');
          updatePoll('disconnected', code, g);
        } catch (e) {
          whileCurrent(g, () => set({ room: null, error: `Не удалось войти в комнату. ${errorText(e)}` }));
        } finally {
          whileCurrent(g, () => set({ joining: false }));
        }
      },

      async leave() {
        await leaveHere();
      },

      async control(op, playing, seconds) {
        const room = get().room;
        if (!room) return null;
        const g = gen.current();
        const code = room.room_code;
        for (let attempt = 1; attempt <= 2; attempt++) {
          try {
            const held = get().playback;
            const base = attempt === 1 && held ? held : await freshPlayback(code);
            const state = await deps.api.updatePlayback(code, {
              is_playing: playing,
              position_seconds: Math.max(0, seconds),
              op,
              base_seq: base.seq,
              media_epoch: base.media_epoch ?? 0,
            });
            whileCurrent(g, () => set({ playback: state }));
            return null;
          } catch (e) {
            if (e instanceof ApiError && e.status === 409 && attempt === 1) continue;
            if (e instanceof ApiError && e.status === 403) return 'Ведущий не выдал вам это право.';
            return errorText(e);
          }
        }
        return null;
      },

      async seekTo(seconds) {
        const failure = await get().control('seek', get().playback?.is_playing ?? false, seconds);
        if (failure) set({ error: `Не удалось перемотать. ${failure}` });
      },

      async setPermissions(userId, perms) {
        const room = get().room;
        if (!room) return 'Комната закрыта.';
        const g = gen.current();
        try {
          const res = await deps.api.setPermissions(room.room_code, userId, perms);
          whileCurrent(g, () => set(Array.isArray(res) ? { participants: res } : { room: res }));
          return null;
        } catch (e) {
          return `Не удалось изменить права. ${errorText(e)}`;
        }
      },

      notifyTyping() {
        const now = Date.now();
        if (now - lastTypingSent < TYPING_EVERY_MS) return;
        lastTypingSent = now;
        deps.channel.sendTyping(displayName(me(), 'Гость'));
      },
    };
  });

  return Object.assign(store, {
    onNewMessages(listener: (messages: RoomMessage[]) => void) {
      const entry = (m: RoomMessage[]) => listener(m);
      newMessageListeners.add(entry);
      return () => void newMessageListeners.delete(entry);
    },
  });
}

export const RoomStore = createRoomStore({ channel: roomChannel, clock: serverClock, api: RoomApi });

/** Position the room is at now, in seconds, on the service's clock. */
export function expectedPosition(p: PlaybackState, clock: ServerClock = serverClock): number {
  if (!p.is_playing) return p.anchor_position_ms / 1000;
  const elapsed = Math.max(0, clock.serverNow() - p.anchor_updated_at_ms);
  return (p.anchor_position_ms + elapsed * (p.playback_rate || 1)) / 1000;
}

/** The link the room plays: the state's, else the current media's, else the room's own. */
export function roomMediaLink(room: Room | null, playback: PlaybackState | null): string | null {
  return playback?.video_url || room?.current_media?.source_value || room?.video_url || null;
}

const mine = (participants: Participant[], userId: string | undefined) =>
  participants.find((p) => p.user_id === userId);

export function canChangeVideo(room: Room, participants: Participant[], userId: string | undefined): boolean {
  return room.owner_id === userId || mine(participants, userId)?.can_change_video === true;
}

export function canControl(
  room: Room,
  participants: Participant[],
  userId: string | undefined,
  op: PlaybackOp,
): boolean {
  if (room.owner_id === userId) return true;
  const p = mine(participants, userId);
  return op === 'seek' ? p?.can_seek === true : p?.can_pause === true;
}
