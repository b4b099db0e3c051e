// The room as the player host sees it, and which player a room's link needs.
import { systemTexts } from '../../core/platform/system-names';
import { roomChatView } from '../chat/chat-view';
import { canControl, roomMediaLink } from '../derived';
import { buildEmbed, directPlayable } from '../players/links';
import type { EmbedTarget } from '../players/types';
import type { RoomStoreApi } from '../room-store';
import type { HostRoom } from './host-core';

export const NO_VIDEO = 'В комнате пока нет видео — включите его с телефона.';
export const UNSUPPORTED = systemTexts().unsupportedSource;

export type PlayerChoice =
  | { kind: 'none' }
  | { kind: 'unsupported' }
  | { kind: 'official'; target: EmbedTarget }
  | { kind: 'direct'; link: string };

/** The player for the room's link: an embedded provider's, the page's own video element, or none. */
export function choosePlayer(link: string | null, mediaType: string | null | undefined): PlayerChoice {
  if (!link) return { kind: 'none' };
  const target = buildEmbed(link);
  if (target) return { kind: 'official', target };
  if (directPlayable(link, mediaType)) return { kind: 'direct', link };
  return { kind: 'unsupported' };
}

/** A key that changes exactly when a new player is needed; the VK session renews official players. */
export function playerKey(choice: PlayerChoice, vkEpoch: number): string {
  if (choice.kind === 'official') return `official ${vkEpoch} ${choice.target.provider} ${choice.target.src}`;
  if (choice.kind === 'direct') return `direct ${choice.link}`;
  return choice.kind;
}

export function hostRoomOf(store: RoomStoreApi, me: () => string | undefined): HostRoom {
  return {
    playback: () => store.getState().playback,
    room: () => store.getState().room,
    // The fold needs the room's owner: only the owner's countdowns count.
    countdown: () => roomChatView(store.getState()).countdownMs,
    may: (op) => {
      const s = store.getState();
      return s.room !== null && canControl(s.room, s.participants, me(), op);
    },
    play: (t, onConflict) => store.getState().play(t, onConflict),
    pause: (t) => store.getState().pause(t),
    seek: (t, playing) => store.getState().seek(t, playing),
    subscribe: (fn) => store.subscribe(fn),
  };
}

export const roomLinkOf = (store: RoomStoreApi): string | null => {
  const s = store.getState();
  return roomMediaLink(s.room, s.playback);
};
