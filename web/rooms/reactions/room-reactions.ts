// The reaction engine the room screen uses, tied to the room the user is in.
import { expectedPosition } from '../derived';
import { RoomStore, sessionReader } from '../room-store';
import type { RoomMessage } from '../chat/records';
import { pageTimers } from '../timers';
import { createReactionEngine, type ReactionEngine } from './reaction-engine';

/** What the link reads of a room store. */
export interface RoomLike {
  getState(): { room: { room_code: string } | null; blocked: ReadonlySet<string> };
  subscribe(
    listener: (
      s: { room: { room_code: string } | null },
      prev: { room: { room_code: string } | null },
    ) => void,
  ): () => void;
  onNewMessages(listener: (messages: RoomMessage[]) => void): () => void;
}

/**
 * Feeds the room's new messages to the engine, and drops the reactions still waiting for their
 * moment as soon as the room changes (left, or another one entered). Returns the unlink, which drops
 * them too.
 */
export function linkRoomReactions(
  engine: ReactionEngine,
  room: RoomLike,
  me: () => string | null,
): () => void {
  const offMessages = room.onNewMessages((list) => engine.incoming(list, me(), room.getState().blocked));
  const offRoom = room.subscribe((s, prev) => {
    if (s.room?.room_code !== prev.room?.room_code) engine.cancelPending();
  });
  return () => {
    offMessages();
    offRoom();
    engine.cancelPending();
  };
}

export const reactionEngine = createReactionEngine({
  timers: pageTimers,
  random: Math.random,
  post: (seconds, emoji) => void RoomStore.getState().sendTimedReaction(seconds, emoji),
  position: () => {
    const p = RoomStore.getState().playback;
    return p ? expectedPosition(p) : null;
  },
});

export const linkReactionsToRoom = () =>
  linkRoomReactions(reactionEngine, RoomStore, () => sessionReader.user()?.id ?? null);
