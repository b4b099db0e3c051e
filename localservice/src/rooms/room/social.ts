// What the rooms do for the people features: who watches where now, a room for two, and wiping one's rooms.
import { randomBytes } from 'node:crypto';
import type { AppContext } from '../../context.ts';
import { deleteMessagesOf } from '../chat/index.ts';
import type { MediaClock } from '../media/index.ts';
import { joinRoom, participantsJson, standing } from '../people/index.ts';
import type { RoomChannels } from './channel.ts';
import type { RoomNews } from './news.ts';
import { codeFromBytes, entryRefusal, NEW_CODE_LENGTH } from './rules.ts';
import { createRoom, deleteRoom, findRoom, roomsHostedBy } from './store.ts';

/** A room someone watches in now, as another person sees it. */
export interface WatchingRoom {
  room_code: string;
  room_name: string;
  media_title: string;
  co_watchers: { user_id: string; name: string; avatar_url: string | null }[];
  co_watchers_total: number;
  is_joinable: boolean;
}

export interface RoomsForPeople {
  /** Where each of these users holds a live room socket now (the room entered last), as the viewer sees it. */
  watching(userIds: readonly string[], viewerId: string): Map<string, WatchingRoom>;
  /** A new closed-to-the-public room hosted by the first person, with both inside; answers its code. */
  openTogether(host: { id: string; name: string }, guest: { id: string; name: string }, name: string): string;
  /** Whether the room exists and this user hosts it. */
  hostedBy(code: string, userId: string): boolean;
  /** Deletes the rooms a user hosts and their messages in every room; answers how many of each went. */
  wipe(userId: string): { rooms: number; room_messages: number };
}

export function makeRoomsForPeople(
  ctx: AppContext,
  parts: { channels: RoomChannels; news: RoomNews; clock: MediaClock },
): RoomsForPeople {
  const { db } = ctx;
  const { channels, news, clock } = parts;
  return {
    watching(userIds, viewerId) {
      const found = new Map<string, WatchingRoom>();
      for (const [userId, code] of channels.whereAre(new Set(userIds))) {
        const room = findRoom(db, code);
        if (!room) continue;
        const people = participantsJson(db, code, ctx.origin);
        found.set(userId, {
          room_code: room.code,
          room_name: room.name,
          media_title: room.media_title ?? '',
          co_watchers: people.map((p) => ({
            user_id: p.user_id,
            name: p.display_name,
            avatar_url: p.avatar_url,
          })),
          co_watchers_total: people.length,
          is_joinable: entryRefusal(room.is_locked === 1, standing(db, room, viewerId)) === null,
        });
      }
      return found;
    },
    openTogether(host, guest, name) {
      return db.transaction(() => {
        const now = ctx.now();
        const code = createRoom(
          db,
          { name, host_id: host.id, description: null, is_public: false, is_locked: false },
          () => codeFromBytes(randomBytes(NEW_CODE_LENGTH)),
          now,
        );
        joinRoom(db, code, host.id, host.name, now);
        joinRoom(db, code, guest.id, guest.name, now);
        return code;
      })();
    },
    hostedBy(code, userId) {
      return findRoom(db, code)?.host_id === userId;
    },
    wipe(userId) {
      // Counted before the rooms go, so the messages in one's own rooms count as well.
      const messages = deleteMessagesOf(db, userId);
      const codes = roomsHostedBy(db, userId);
      for (const code of codes) {
        // As when the host deletes it: a goodbye, the rows, then the sockets closed.
        news.deleted(code);
        deleteRoom(db, code);
        clock.forget(code);
        news.recheck(code);
      }
      return { rooms: codes.length, room_messages: messages };
    },
  };
}
