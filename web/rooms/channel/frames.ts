// Frames of the room channel. The channel hands on every frame as a (type, payload) pair; the room
// state reads them through `decodeRoomEvent`, one case per type it knows.
import {
  isObj,
  parseList,
  parseMessage,
  parseParticipant,
  parsePlayback,
  parseQueueItem,
  parseRoom,
  type Participant,
  type PlaybackState,
  type QueueItem,
  type Room,
  type RoomMessage,
} from '../types';

export interface ChannelMessage {
  type: string;
  payload: Record<string, unknown>;
}

/** Reads one incoming text: null for non-JSON and for frames without a type. */
export function parseFrame(text: string): ChannelMessage | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObj(raw)) return null;
  const named = raw.type ?? raw.event;
  const type = named === undefined || named === null ? '' : String(named).toUpperCase();
  if (!type) return null;
  return { type, payload: isObj(raw.payload) ? raw.payload : raw };
}

export type RoomEvent =
  | { type: 'HELLO_ACK' }
  | { type: 'TIME_SYNC_ACK'; clientSentMs: number; serverRecvMs: number; serverSendMs: number }
  | { type: 'STATE_SNAPSHOT' | 'STATE_BROADCAST'; state: PlaybackState | null }
  | { type: 'ROOM_MESSAGE_CREATED'; message: RoomMessage | null }
  | { type: 'ROOM_QUEUE_UPDATED'; items: QueueItem[] | null }
  | { type: 'ROOM_STATE_CHANGED'; room: Room | null }
  | { type: 'ROOM_CURRENT_FILM_CHANGED' }
  | { type: 'ROOM_LOCK_STATE_CHANGED'; isLocked: boolean; isPublic: boolean }
  | { type: 'ROOM_PARTICIPANTS_UPDATED'; participants: Participant[] }
  | { type: 'TYPING'; userId: string; displayName: string }
  | { type: 'ROOM_DELETED' }
  | { type: 'OTHER'; name: string };

const asText = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

export function decodeRoomEvent({ type, payload: p }: ChannelMessage): RoomEvent {
  switch (type) {
    case 'HELLO_ACK':
    case 'ROOM_CURRENT_FILM_CHANGED':
    case 'ROOM_DELETED':
      return { type };
    case 'TIME_SYNC_ACK':
      return {
        type,
        clientSentMs: Number(p.client_sent_ms),
        serverRecvMs: Number(p.server_recv_ms),
        serverSendMs: Number(p.server_send_ms),
      };
    case 'STATE_SNAPSHOT':
    case 'STATE_BROADCAST':
      return { type, state: parsePlayback(p.snapshot ?? p) };
    case 'ROOM_MESSAGE_CREATED':
      return { type, message: parseMessage(p.message) };
    case 'ROOM_QUEUE_UPDATED':
      return { type, items: parseList(p.items, parseQueueItem) };
    case 'ROOM_STATE_CHANGED':
      return { type, room: parseRoom(p.room) };
    case 'ROOM_LOCK_STATE_CHANGED':
      return { type, isLocked: p.is_locked === true, isPublic: p.is_public === true };
    case 'ROOM_PARTICIPANTS_UPDATED':
      return { type, participants: parseList(p.participants, parseParticipant) ?? [] };
    case 'TYPING':
      return { type, userId: asText(p.user_id), displayName: asText(p.display_name) };
    default:
      return { type: 'OTHER', name: type };
  }
}
