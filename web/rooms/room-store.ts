// The room the user is in: one store assembled from the slices of its concerns. This file owns
// entering and leaving, routes the channel's frames to the slices that handle them, and takes the
// user out of a room the service says they are no longer in.
import { ApiError, errorText } from '../core/api';
import { SessionStore } from '../core/session/session-store';
import { createGeneration } from '../kit/generation';
import { defineStore, type Store } from '../kit/store';
import { RoomApi } from './api';
import type { ServerFrame, ServerFrameType } from './channel/frames';
import { roomChannel, type ChannelStatus } from './channel/room-channel';
import { createChatSlice, type ChatOps } from './chat/chat-slice';
import { createPostSlice, type PostOps } from './chat/post-slice';
import { serverClock } from './clock';
import { createDetailsSlice, type DetailsOps } from './details/details-slice';
import { createLatest } from '../kit/latest';
import { createParticipantsSlice, type ParticipantsOps } from './people/participants-slice';
import { createPlaylistSlice, type PlaylistOps } from './playlist/playlist-slice';
import type {
  FrameHandlers,
  JoinScope,
  OrderedField,
  RoomDeps,
  RoomFields,
  RoomSlice,
  SliceContext,
} from './room-state';
import { createPlaybackSlice, type PlaybackOps } from './sync/playback-slice';
import { pageTimers } from './timers';
import { createVoiceSlice, type VoiceOps } from './voice/voice-slice';
import type { RoomMessage } from './chat/records';

const PLACEHOLDER_USER_ID = 'cached';
export const ROOM_DELETED = 'Комнату удалили.';
export const NOT_A_PARTICIPANT = 'Вы больше не участник этой комнаты.';
export const ROOM_GONE = 'Комната больше не существует.';

export interface RoomState
  extends RoomFields, ChatOps, PostOps, PlaybackOps, PlaylistOps, ParticipantsOps, DetailsOps, VoiceOps {
  join(code: string): Promise<void>;
  leave(): Promise<void>;
}

export type RoomStoreApi = Store<RoomState> & {
  onNewMessages(listener: (messages: RoomMessage[]) => void): () => void;
};

const roomInitial: Partial<RoomFields> = {
  room: null,
  status: 'disconnected',
  error: null,
  joining: false,
};

type AnyHandler = (frame: ServerFrame, scope: JoinScope) => void;

/** Frame type → the handlers of every slice that owns a part of it, in slice order. */
function frameRouter(slices: { frames?: FrameHandlers }[]): (frame: ServerFrame, scope: JoinScope) => void {
  const table = new Map<ServerFrameType, AnyHandler[]>();
  for (const slice of slices) {
    for (const [type, handler] of Object.entries(slice.frames ?? {})) {
      const list = table.get(type as ServerFrameType) ?? [];
      list.push(handler as AnyHandler);
      table.set(type as ServerFrameType, list);
    }
  }
  return (frame, scope) => {
    for (const handler of table.get(frame.type) ?? []) handler(frame, scope);
  };
}

export function createRoomStore(deps: RoomDeps): RoomStoreApi {
  const { api, channel } = deps;
  const gen = createGeneration();
  let scope: JoinScope | null = null;
  let unsubscribe: (() => void)[] = [];
  const order: Record<OrderedField, ReturnType<typeof createLatest>> = {
    participants: createLatest(),
    room: createLatest(),
    queue: createLatest(),
    film: createLatest(),
  };
  let chat!: ReturnType<typeof createChatSlice>;
  // One membership check at a time per join: a burst of refusals asks the service once.
  let probe: { g: number; answer: Promise<string | null> } | null = null;

  const store = defineStore<RoomState>((set, get) => {
    const makeScope = (code: string, g: number): JoinScope => ({
      code,
      g,
      current: () => gen.isCurrent(g),
      ifCurrent: (fn) => {
        if (gen.isCurrent(g)) fn();
      },
    });

    /** Out of the room at once; the returned promise is the service being told, which never fails. */
    function leaveHere(): Promise<void> {
      const code = get().room?.room_code ?? null;
      gen.next();
      scope = null;
      for (const off of unsubscribe) off();
      unsubscribe = [];
      channel.disconnect();
      for (const slice of slices) slice.leave?.();
      deps.clock.reset();
      set(initial);
      const userId = deps.session.user()?.id;
      if (!code || !userId || userId === PLACEHOLDER_USER_ID) return Promise.resolve();
      return api.leave(code, userId).catch(() => {});
    }

    /** Leaves the room of `s` (if still held) and says why. */
    function end(s: JoinScope, sentence: string): void {
      if (!s.current()) return;
      void leaveHere();
      set({ error: sentence });
    }

    /** Asks the service whether the user is still in the room; a sentence when not. */
    function checkMembership(s: JoinScope): Promise<string | null> {
      if (probe?.g !== s.g) {
        const answer = api.participants(s.code).then(
          () => null,
          (e) => {
            if (!(e instanceof ApiError)) return null;
            return e.status === 404 ? ROOM_GONE : e.status === 403 ? NOT_A_PARTICIPANT : null;
          },
        );
        probe = { g: s.g, answer };
        void answer.finally(() => {
          if (probe?.answer === answer) probe = null;
        });
      }
      return probe!.answer;
    }

    const ctx: SliceContext = {
      get,
      set,
      api,
      channel,
      clock: deps.clock,
      timers: deps.timers,
      gen,
      me: () => deps.session.user(),
      held: () => (get().room && scope?.current() ? scope : null),
      ticket: (field) => order[field].ticket(),
      accept(s, field, ticket, value) {
        if (!s.current() || !order[field].accept(ticket)) return false;
        set({ [field]: value });
        return true;
      },
      refetch(s, field, fetch, quiet = false) {
        const ticket = order[field].ticket();
        fetch(s.code).then(
          (value) => void ctx.accept(s, field, ticket, value),
          (e) => void (quiet || ctx.outOfRoom(s, e)),
        );
      },
      announce(field, value) {
        order[field].announce();
        set({ [field]: value });
      },
      async outOfRoom(s, error) {
        // Refusals of a room call can mean a missing right as well; the service settles which.
        if (!(error instanceof ApiError) || (error.status !== 403 && error.status !== 404)) return null;
        if (!s.current()) return null;
        const sentence = await checkMembership(s);
        if (sentence) end(s, sentence);
        return sentence;
      },
    };

    // Slice order is the order of work on entering: register as participant, then the playlist
    // and film, then the chat history.
    const participants = createParticipantsSlice(ctx);
    const playlist = createPlaylistSlice(ctx);
    const playback = createPlaybackSlice(ctx, { newMedia: (s) => void playlist.fetchFilm(s) });
    chat = createChatSlice(ctx);
    const posts = createPostSlice(ctx, chat);
    const details = createDetailsSlice(ctx);
    const voice = createVoiceSlice(ctx);
    const lifecycle: RoomSlice<object> = {
      initial: roomInitial,
      ops: {},
      frames: { ROOM_DELETED: (_f, s) => end(s, ROOM_DELETED) },
    };
    const slices: RoomSlice<object>[] = [
      lifecycle,
      participants,
      playlist,
      playback,
      chat,
      posts,
      details,
      voice,
    ];
    const route = frameRouter(slices);
    const initial = Object.assign({}, ...slices.map((s) => s.initial)) as Partial<RoomFields>;

    function listen(s: JoinScope): void {
      unsubscribe = [
        channel.onStatus((status: ChannelStatus) =>
          s.ifCurrent(() => {
            set({ status });
            for (const slice of slices) slice.status?.(status, s);
            // Whatever the channel announced while it was down is fetched again.
            if (status === 'connected') for (const slice of slices) slice.connected?.(s);
          }),
        ),
        channel.onMessage((frame) => s.ifCurrent(() => route(frame, s))),
        channel.onRefused((why) => end(s, why === 'no_room' ? ROOM_GONE : NOT_A_PARTICIPANT)),
      ];
    }

    return {
      ...(initial as RoomFields),
      blocked: new Set<string>(),
      ...(Object.assign({}, ...slices.map((s) => s.ops)) as Omit<
        RoomState,
        keyof RoomFields | 'join' | 'leave'
      >),

      async join(rawCode) {
        const code = rawCode.trim().toUpperCase();
        if (!code) return;
        // The old room is left and this join's generation taken at once, so a leave called
        // right after this join still cancels it.
        const leaving = leaveHere();
        const s = makeScope(code, gen.next());
        scope = s;
        set({ joining: true, error: null });
        try {
          // Told before joining again, so that leaving cannot undo a fresh entry into the same room.
          await leaving;
          if (!s.current()) return;
          const room = await api.get(code);
          if (!s.current()) return;
          set({ room });
          for (const slice of slices) {
            await slice.enter?.(s);
            if (!s.current()) return;
          }
          listen(s);
          channel.connect(code, deps.session.token() ?? '');
          for (const slice of slices) slice.status?.(channel.status, s);
        } catch (e) {
          s.ifCurrent(() => set({ room: null, error: `Не удалось войти в комнату. ${errorText(e)}` }));
        } finally {
          s.ifCurrent(() => set({ joining: false }));
        }
      },

      async leave() {
        await leaveHere();
      },
    };
  });

  return Object.assign(store, { onNewMessages: chat.onNewMessages });
}

/** The signed-in user and token as the session store holds them. */
export const sessionReader: RoomDeps['session'] = {
  user: () => SessionStore.getState().user,
  token: () => SessionStore.getState().token,
};

export const RoomStore = createRoomStore({
  api: RoomApi,
  channel: roomChannel,
  clock: serverClock,
  timers: pageTimers,
  session: sessionReader,
});
