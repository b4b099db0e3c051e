// The room chat: the message history merged by id, the poll that stands in for the channel while it
// is down, who is typing, and the typing signal.
import { displayName } from '../../kit/format';
import { createListeners } from '../../kit/listeners';
import type { ChannelStatus } from '../channel/room-channel';
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';
import type { TimerHandle } from '../timers';
import type { RoomMessage } from './records';

export const CHAT_POLL_MS = 2500;
export const TYPING_SHOWN_MS = 4000;
export const TYPING_EVERY_MS = 2000;

export interface ChatOps {
  notifyTyping(): void;
}

export interface ChatSlice extends RoomSlice<ChatOps> {
  /** Adds messages not held yet; when `notify`, the new-message listeners hear of them. */
  merge(incoming: RoomMessage[], notify?: boolean): void;
  onNewMessages(listener: (messages: RoomMessage[]) => void): () => void;
}

const createdAt = (m: RoomMessage) => m.created_at ?? '';

export function createChatSlice(ctx: SliceContext): ChatSlice {
  const { get, set, api, channel, timers } = ctx;
  let poll: TimerHandle | null = null;
  const typingTimers = new Map<string, TimerHandle>();
  // Shared across rooms: leaving and entering again does not allow a second signal sooner.
  let lastTypingSent = -Infinity;
  const newMessages = createListeners<[RoomMessage[]]>();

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
    if (notify) newMessages.emit(fresh);
  }

  function stopTyping(userId: string): void {
    const t = typingTimers.get(userId);
    if (t !== undefined) timers.clearTimeout(t);
    typingTimers.delete(userId);
    if (userId in get().typing) {
      const next = { ...get().typing };
      delete next[userId];
      set({ typing: next });
    }
  }

  function stopPoll(): void {
    if (poll !== null) timers.clearInterval(poll);
    poll = null;
  }

  /** Fetches the history and merges it with notification (what the channel would have brought). */
  function refetch(scope: JoinScope): void {
    api.messages(scope.code).then(
      (list) => scope.ifCurrent(() => merge(list)),
      (e) => void ctx.outOfRoom(scope, e),
    );
  }

  function updatePoll(status: ChannelStatus, scope: JoinScope): void {
    if (status === 'connected') return stopPoll();
    if (poll !== null) return;
    poll = timers.setInterval(() => refetch(scope), CHAT_POLL_MS);
  }

  return {
    initial: { messages: [], typing: {} },
    merge,
    onNewMessages: (listener) => newMessages.add((m) => listener(m)),

    ops: {
      notifyTyping() {
        const now = timers.now();
        if (now - lastTypingSent < TYPING_EVERY_MS) return;
        lastTypingSent = now;
        channel.sendTyping(displayName(ctx.me(), 'Гость'));
      },
    },

    frames: {
      ROOM_MESSAGE_CREATED: ({ message }) => {
        merge([message]);
        if (message.user_id && message.user_id in get().typing) stopTyping(message.user_id);
      },
      TYPING: ({ userId, displayName: name }, scope) => {
        if (userId === ctx.me()?.id) return;
        const prev = typingTimers.get(userId);
        if (prev !== undefined) timers.clearTimeout(prev);
        typingTimers.set(
          userId,
          timers.setTimeout(() => scope.ifCurrent(() => stopTyping(userId)), TYPING_SHOWN_MS),
        );
        set({ typing: { ...get().typing, [userId]: name || 'Участник' } });
      },
    },

    async enter(scope) {
      api.blocks().then(
        (ids) => scope.ifCurrent(() => set({ blocked: ids })),
        () => {},
      );
      // History counts as already seen; a failure counts as an empty history.
      const history = await api.messages(scope.code).catch(() => [] as RoomMessage[]);
      scope.ifCurrent(() => merge(history, false));
    },

    status: (status, scope) => updatePoll(status, scope),
    connected: refetch,

    leave() {
      stopPoll();
      for (const t of typingTimers.values()) timers.clearTimeout(t);
      typingTimers.clear();
    },
  };
}
