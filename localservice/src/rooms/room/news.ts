import type { AppContext } from '../../context.ts';
import { addSystemMessage, messageJson, type MessageRow } from '../chat/index.ts';
import { playbackJson, playbackState, queueJson, type PlaybackJson } from '../media/index.ts';
import { participantsJson } from '../people/index.ts';
import type { RoomChannels } from './channel.ts';
import { getRoom, roomJson } from './store.ts';

// What a room's sockets are told when something changes, each built from what is stored now.

export type RoomNews = ReturnType<typeof makeRoomNews>;

export function makeRoomNews(ctx: AppContext, channels: RoomChannels) {
  const { db } = ctx;
  return {
    participants(code: string): void {
      channels.broadcast(code, {
        type: 'ROOM_PARTICIPANTS_UPDATED',
        payload: { participants: participantsJson(db, code, ctx.origin) },
      });
    },
    message(code: string, row: MessageRow): void {
      channels.broadcast(code, {
        type: 'ROOM_MESSAGE_CREATED',
        payload: { message: messageJson(row, ctx.origin) },
      });
    },
    /** Posts a notice of the service into the chat. */
    system(code: string, text: string, wirePayload: Record<string, unknown> | null = null): void {
      this.message(code, addSystemMessage(db, code, text, ctx.now(), wirePayload));
    },
    queue(code: string): void {
      channels.broadcast(code, {
        type: 'ROOM_QUEUE_UPDATED',
        payload: { items: queueJson(db, code, ctx.origin) },
      });
    },
    room(code: string): void {
      channels.broadcast(code, {
        type: 'ROOM_STATE_CHANGED',
        payload: { room: roomJson(db, getRoom(db, code), ctx.origin) },
      });
    },
    lock(code: string): void {
      const room = getRoom(db, code);
      channels.broadcast(code, {
        type: 'ROOM_LOCK_STATE_CHANGED',
        payload: { is_locked: room.is_locked === 1, is_public: room.is_public === 1 },
      });
    },
    film(code: string): void {
      channels.broadcast(code, { type: 'ROOM_CURRENT_FILM_CHANGED', payload: {} });
    },
    /** Announces the room's playback as it stands; answers what was sent. */
    state(code: string): PlaybackJson {
      const snapshot = playbackJson(
        playbackState(db, code, ctx.now().getTime()),
        getRoom(db, code),
        ctx.origin,
      );
      channels.broadcast(code, { type: 'STATE_BROADCAST', payload: { snapshot } });
      return snapshot;
    },
    /** A new video: its state, and the playlist, room record and film that go with it. */
    mediaSwitched(code: string): PlaybackJson {
      const snapshot = this.state(code);
      this.queue(code);
      this.room(code);
      this.film(code);
      return snapshot;
    },
    /** Says goodbye before the room's rows go; the sockets are closed once they have. */
    deleted(code: string): void {
      channels.broadcast(code, { type: 'ROOM_DELETED', payload: {} });
    },
    /** Closes whatever sockets lost the room by a change just made. */
    recheck(code: string): void {
      channels.prune(code);
    },
  };
}
