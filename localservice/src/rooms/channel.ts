import type { WebSocket } from 'ws';
import type { AppContext } from '../context.ts';
import { HttpError } from '../http-errors.ts';
import type { UserRow } from '../users/store.ts';
import { getRoom, isOwner, membership, playback, playbackJson, roomCode } from './store.ts';

// Close codes of the room channel (4000–4999 are ours).
export const CLOSE_NOT_MEMBER = 4403;
export const CLOSE_NO_ROOM = 4404;
const CLOSE_BAD_REQUEST = 4400;

const PROTOCOL_VERSION = 2;
const DISPLAY_NAME_MAX = 64;

interface Member {
  ws: WebSocket;
  userId: string;
}

/** Client frames: one union, one handler per type. Anything else is ignored. */
type ClientFrame =
  | { type: 'HELLO'; protocolVersion: number | null }
  | { type: 'TIME_SYNC'; clientSentMs: number | null; watchActive: boolean }
  | { type: 'TYPING'; displayName: string };

function parseClientFrame(text: string): ClientFrame | null {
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
    case 'TYPING': {
      const name = typeof p.display_name === 'string' ? p.display_name.trim().slice(0, DISPLAY_NAME_MAX) : '';
      return { type: 'TYPING', displayName: name };
    }
    default:
      return null;
  }
}

/** Live room sockets: a socket joins its room's audience once it said HELLO. */
export class RoomChannels {
  private readonly rooms = new Map<string, Set<Member>>();

  constructor(private readonly ctx: AppContext) {}

  broadcast(code: string, type: string, payload: unknown, except?: WebSocket): void {
    const text = JSON.stringify({ type, payload });
    for (const m of this.rooms.get(code) ?? []) {
      if (m.ws !== except && m.ws.readyState === m.ws.OPEN) m.ws.send(text);
    }
  }

  /** Ends the sockets a user holds in a room (after being removed from it). */
  closeUser(code: string, userId: string): void {
    for (const m of this.rooms.get(code) ?? []) {
      if (m.userId === userId) m.ws.close(CLOSE_NOT_MEMBER, 'removed from the room');
    }
  }

  accept(ws: WebSocket, user: UserRow, rawCode: string | null): void {
    const ctx = this.ctx;
    let code: string;
    try {
      code = roomCode(rawCode ?? '');
      const room = getRoom(ctx.db, code);
      if (!membership(ctx.db, code, user.id) && !isOwner(room, user)) {
        return ws.close(CLOSE_NOT_MEMBER, 'not a participant');
      }
    } catch (err) {
      const status = err instanceof HttpError ? err.status : 500;
      return ws.close(status === 404 ? CLOSE_NO_ROOM : CLOSE_BAD_REQUEST, 'bad room');
    }
    const member: Member = { ws, userId: user.id };
    const send = (type: string, payload: unknown) => {
      if (ws.readyState === ws.OPEN) ws.send(JSON.stringify({ type, payload }));
    };
    ws.on('close', () => {
      const set = this.rooms.get(code);
      set?.delete(member);
      if (set?.size === 0) this.rooms.delete(code);
    });
    ws.on('message', (data, isBinary) => {
      const receivedMs = ctx.now().getTime();
      if (isBinary) return;
      const frame = parseClientFrame(data.toString());
      if (!frame) return;
      switch (frame.type) {
        case 'HELLO': {
          let set = this.rooms.get(code);
          if (!set) this.rooms.set(code, (set = new Set()));
          set.add(member);
          send('HELLO_ACK', { protocol_version: PROTOCOL_VERSION });
          try {
            const room = getRoom(ctx.db, code);
            send('STATE_SNAPSHOT', { snapshot: playbackJson(playback(ctx.db, code, receivedMs), room) });
          } catch {
            send('ROOM_DELETED', {});
          }
          return;
        }
        case 'TIME_SYNC':
          send('TIME_SYNC_ACK', {
            client_sent_ms: frame.clientSentMs,
            server_recv_ms: receivedMs,
            server_send_ms: ctx.now().getTime(),
          });
          return;
        case 'TYPING':
          if (!this.rooms.get(code)?.has(member)) return;
          this.broadcast(code, 'TYPING', { user_id: user.id, display_name: frame.displayName }, ws);
          return;
      }
    });
  }
}
