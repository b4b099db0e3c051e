import type { AppContext } from '../context.ts';
import { HttpError } from '../http-errors.ts';
import { roomCode } from '../validators.ts';
import type { LiveSocket, SocketPeer } from '../ws-hub.ts';
import {
  getRoom,
  isOwner,
  membership,
  playbackJson,
  playbackState,
  type messageJson,
  type participantsJson,
} from './store.ts';

// Close codes of the room channel (4000–4999 are ours).
export const CLOSE_NOT_MEMBER = 4403;
export const CLOSE_NO_ROOM = 4404;
const CLOSE_BAD_REQUEST = 4400;

const PROTOCOL_VERSION = 2;

type PlaybackJson = ReturnType<typeof playbackJson>;

/** Everything the service says on the room channel. */
export type ServerFrame =
  | { type: 'HELLO_ACK'; payload: { protocol_version: number } }
  | { type: 'STATE_SNAPSHOT'; payload: { snapshot: PlaybackJson } }
  | { type: 'STATE_BROADCAST'; payload: { snapshot: PlaybackJson } }
  | {
      type: 'TIME_SYNC_ACK';
      payload: { client_sent_ms: number | null; server_recv_ms: number; server_send_ms: number };
    }
  | { type: 'ROOM_MESSAGE_CREATED'; payload: { message: ReturnType<typeof messageJson> } }
  | { type: 'ROOM_PARTICIPANTS_UPDATED'; payload: { participants: ReturnType<typeof participantsJson> } }
  | { type: 'TYPING'; payload: { user_id: string; display_name: string } }
  | { type: 'ROOM_DELETED'; payload: Record<string, never> };

/** What a client may say; anything else is ignored. */
export type ClientFrame =
  | { type: 'HELLO'; protocolVersion: number | null }
  | { type: 'TIME_SYNC'; clientSentMs: number | null; watchActive: boolean }
  | { type: 'TYPING' };

export function parseClientFrame(text: string): ClientFrame | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null;
  const frame = raw as { type?: unknown; payload?: unknown };
  const p = (
    frame.payload && typeof frame.payload === 'object' && !Array.isArray(frame.payload) ? frame.payload : {}
  ) as Record<string, unknown>;
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
  switch (frame.type) {
    case 'HELLO':
      return { type: 'HELLO', protocolVersion: num(p.protocol_version) };
    case 'TIME_SYNC':
      return {
        type: 'TIME_SYNC',
        clientSentMs: num(p.client_sent_ms),
        watchActive: p.watch_active !== false,
      };
    case 'TYPING':
      // The name others see is the one the participant joined with, not whatever the frame claims.
      return { type: 'TYPING' };
    default:
      return null;
  }
}

interface Member {
  socket: LiveSocket;
  userId: string;
}

const perService = new WeakMap<AppContext, RoomChannels>();

/** The one set of room sockets of a running service, for every module that announces to rooms. */
export function roomChannels(ctx: AppContext): RoomChannels {
  let channels = perService.get(ctx);
  if (!channels) perService.set(ctx, (channels = new RoomChannels(ctx)));
  return channels;
}

/** Live room sockets: a socket joins its room's audience once it said HELLO. */
export class RoomChannels {
  private readonly rooms = new Map<string, Set<Member>>();

  constructor(private readonly ctx: AppContext) {}

  broadcast(code: string, frame: ServerFrame, except?: LiveSocket): void {
    for (const m of this.rooms.get(code) ?? []) {
      if (m.socket !== except) m.socket.send(frame);
    }
  }

  /** Ends the sockets a user holds in a room (after being removed from it). */
  closeUser(code: string, userId: string): void {
    for (const m of this.rooms.get(code) ?? []) {
      if (m.userId === userId) m.socket.close(CLOSE_NOT_MEMBER, 'removed from the room');
    }
  }

  accept(socket: LiveSocket, rawCode: string | null): SocketPeer | null {
    const { db } = this.ctx;
    const user = socket.user!;
    let code: string;
    try {
      code = roomCode(rawCode ?? '');
      const room = getRoom(db, code);
      if (!membership(db, code, user.id) && !isOwner(room, user)) {
        socket.close(CLOSE_NOT_MEMBER, 'not a participant');
        return null;
      }
    } catch (err) {
      const status = err instanceof HttpError ? err.status : 500;
      socket.close(status === 404 ? CLOSE_NO_ROOM : CLOSE_BAD_REQUEST, 'bad room');
      return null;
    }
    const member: Member = { socket, userId: user.id };
    const joined = () => this.rooms.get(code)?.has(member) ?? false;
    const send = (frame: ServerFrame) => socket.send(frame);
    return {
      closed: () => {
        const set = this.rooms.get(code);
        set?.delete(member);
        if (set?.size === 0) this.rooms.delete(code);
      },
      message: (text, receivedMs) => {
        const frame = parseClientFrame(text);
        if (!frame) return;
        switch (frame.type) {
          case 'HELLO': {
            let set = this.rooms.get(code);
            if (!set) this.rooms.set(code, (set = new Set()));
            set.add(member);
            socket.greeted();
            send({ type: 'HELLO_ACK', payload: { protocol_version: PROTOCOL_VERSION } });
            try {
              const room = getRoom(db, code);
              const snapshot = playbackJson(playbackState(db, code, receivedMs), room);
              send({ type: 'STATE_SNAPSHOT', payload: { snapshot } });
            } catch {
              send({ type: 'ROOM_DELETED', payload: {} });
            }
            return;
          }
          case 'TIME_SYNC':
            send({
              type: 'TIME_SYNC_ACK',
              payload: {
                client_sent_ms: frame.clientSentMs,
                server_recv_ms: receivedMs,
                server_send_ms: this.ctx.now().getTime(),
              },
            });
            return;
          case 'TYPING': {
            if (!joined()) return;
            const row = membership(db, code, user.id);
            const name = row?.display_name ?? user.name ?? '';
            this.broadcast(
              code,
              { type: 'TYPING', payload: { user_id: user.id, display_name: name } },
              socket,
            );
            return;
          }
        }
      },
    };
  }
}
