// Frames of the room channel, both ways. Incoming text is read once here into a `ServerFrame`;
// anything that is not one of ours, or lacks what its type needs, never gets past the channel.
import { parseMessage, type RoomMessage } from '../chat/records';
import { parseParticipant, type Participant } from '../people/records';
import { parseQueueItem, type QueueItem } from '../playlist/records';
import { parsePlayback, type PlaybackState } from '../sync/records';
import { isObj, parseList, parseRoom, type Room } from '../types';

/** A frame as it came: its upper-cased type and its payload object. */
export interface RawFrame {
  type: string;
  payload: Record<string, unknown>;
}

/** Reads one incoming text: null for non-JSON and for frames without a type. */
export function parseFrame(text: string): RawFrame | null {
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

export type ServerFrame =
  | { type: 'HELLO_ACK' }
  | { type: 'TIME_SYNC_ACK'; clientSentMs: number; serverRecvMs: number; serverSendMs: number }
  | { type: 'STATE_SNAPSHOT'; state: PlaybackState }
  | { type: 'STATE_BROADCAST'; state: PlaybackState }
  | { type: 'ROOM_MESSAGE_CREATED'; message: RoomMessage }
  | { type: 'ROOM_QUEUE_UPDATED'; items: QueueItem[] }
  | { type: 'ROOM_STATE_CHANGED'; room: Room }
  | { type: 'ROOM_CURRENT_FILM_CHANGED' }
  | { type: 'ROOM_LOCK_STATE_CHANGED'; isLocked: boolean; isPublic: boolean }
  | { type: 'ROOM_PARTICIPANTS_UPDATED'; participants: Participant[] }
  | { type: 'TYPING'; userId: string; displayName: string }
  | { type: 'ROOM_DELETED' };

export type ServerFrameType = ServerFrame['type'];
export type FrameOf<T extends ServerFrameType> = Extract<ServerFrame, { type: T }>;

export type ClientFrame =
  | { type: 'HELLO'; payload: { protocol_version: number } }
  | { type: 'TIME_SYNC'; payload: { client_sent_ms: number; watch_active: boolean } }
  | { type: 'TYPING'; payload: { display_name: string } };

export const encodeClientFrame = (frame: ClientFrame): string => JSON.stringify(frame);

type Payload = Record<string, unknown>;
const asText = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/** One reader per type; null means the payload lacks what the type needs. */
const readers: { [T in ServerFrameType]: (p: Payload) => Omit<FrameOf<T>, 'type'> | null } = {
  HELLO_ACK: () => ({}),
  ROOM_CURRENT_FILM_CHANGED: () => ({}),
  ROOM_DELETED: () => ({}),
  // A missing field makes the clock sample not a number, and the clock drops it.
  TIME_SYNC_ACK: (p) => ({
    clientSentMs: Number(p.client_sent_ms),
    serverRecvMs: Number(p.server_recv_ms),
    serverSendMs: Number(p.server_send_ms),
  }),
  STATE_SNAPSHOT: (p) => readState(p),
  STATE_BROADCAST: (p) => readState(p),
  ROOM_MESSAGE_CREATED: (p) => {
    const message = parseMessage(p.message);
    return message && { message };
  },
  ROOM_QUEUE_UPDATED: (p) => {
    const items = parseList(p.items, parseQueueItem);
    return items && { items };
  },
  ROOM_STATE_CHANGED: (p) => {
    const room = parseRoom(p.room);
    return room && { room };
  },
  ROOM_LOCK_STATE_CHANGED: (p) => ({ isLocked: p.is_locked === true, isPublic: p.is_public === true }),
  ROOM_PARTICIPANTS_UPDATED: (p) => {
    if (p.participants === undefined || p.participants === null) return { participants: [] };
    const participants = parseList(p.participants, parseParticipant);
    return participants && { participants };
  },
  TYPING: (p) => ({ userId: asText(p.user_id), displayName: asText(p.display_name) }),
};

function readState(p: Payload): { state: PlaybackState } | null {
  const state = parsePlayback(p.snapshot ?? p);
  return state && { state };
}

const known = (type: string): type is ServerFrameType => Object.hasOwn(readers, type);

export type Decoded = { frame: ServerFrame } | { dropped: 'unknown' | 'malformed' };

export function decodeServerFrame({ type, payload }: RawFrame): Decoded {
  if (!known(type)) return { dropped: 'unknown' };
  const read = readers[type] as (p: Payload) => object | null;
  const fields = read(payload);
  if (!fields) return { dropped: 'malformed' };
  return { frame: { ...fields, type } as ServerFrame };
}
