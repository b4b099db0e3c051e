import { sha256Hex } from '../../auth/index.ts';
import type { AppContext } from '../../context.ts';
import { HttpError } from '../../http-errors.ts';
import { activeBan } from '../../users/index.ts';
import { roomCode } from '../../validators.ts';
import type { LiveSocket, SocketPeer } from '../../ws-hub.ts';
import type { MessageJson } from '../chat/index.ts';
import { playbackJson, playbackState, type PlaybackJson, type QueueJson } from '../media/index.ts';
import { membership, socketStanding, type ParticipantJson } from '../people/index.ts';
import type { RoomRow } from '../types.ts';
import type { WatchLog } from '../watch/index.ts';
import { mayUseRoom } from './rules.ts';
import { findRoom, type RoomJson } from './store.ts';

// Close codes of the room channel (4000–4999 are ours).
export const CLOSE_NOT_MEMBER = 4403;
export const CLOSE_NO_ROOM = 4404;
const CLOSE_BAD_REQUEST = 4400;

const PROTOCOL_VERSION = 2;

/**
 * Access can also end where no room call sees it (a ban or a revoked token from the admin tool, an
 * account deleted): open sockets are checked again this often, and before every announcement.
 */
export const RECHECK_MS = 1000;

/** Everything the service says on the room channel. */
export type ServerFrame =
  | { type: 'HELLO_ACK'; payload: { protocol_version: number } }
  | { type: 'STATE_SNAPSHOT'; payload: { snapshot: PlaybackJson } }
  | { type: 'STATE_BROADCAST'; payload: { snapshot: PlaybackJson } }
  | {
      type: 'TIME_SYNC_ACK';
      payload: { client_sent_ms: number | null; server_recv_ms: number; server_send_ms: number };
    }
  | { type: 'ROOM_MESSAGE_CREATED'; payload: { message: MessageJson } }
  | { type: 'ROOM_PARTICIPANTS_UPDATED'; payload: { participants: ParticipantJson[] } }
  | { type: 'ROOM_QUEUE_UPDATED'; payload: { items: QueueJson } }
  | { type: 'ROOM_STATE_CHANGED'; payload: { room: RoomJson } }
  | { type: 'ROOM_CURRENT_FILM_CHANGED'; payload: Record<string, never> }
  | { type: 'ROOM_LOCK_STATE_CHANGED'; payload: { is_locked: boolean; is_public: boolean } }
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
  /** Hashed once, since every announcement checks it again. */
  tokenHash: string;
  /** When the socket joined the room's audience, service clock. */
  sinceMs: number;
}

/**
 * Live room sockets: a socket joins its room's audience once it said HELLO, and stays in it only
 * while its user may use the room with the token it came with.
 */
export class RoomChannels {
  private readonly rooms = new Map<string, Set<Member>>();
  private recheck: NodeJS.Timeout | null = null;

  constructor(
    private readonly ctx: AppContext,
    private readonly watch: WatchLog,
  ) {}

  broadcast(code: string, frame: ServerFrame, except?: LiveSocket): void {
    // Access can end where no room call sees it; nobody hears an announcement after losing it.
    this.prune(code);
    if (frame.type === 'STATE_BROADCAST') this.tellWatchLog((log) => log.stateChanged(code));
    for (const m of this.rooms.get(code) ?? []) {
      if (m.socket !== except) m.socket.send(frame);
    }
  }

  /** The room each of these users has a socket in now: the one entered last, when there are several. */
  whereAre(userIds: ReadonlySet<string>): Map<string, string> {
    const latest = new Map<string, { code: string; sinceMs: number }>();
    for (const [code, set] of this.rooms) {
      for (const m of set) {
        if (!userIds.has(m.userId)) continue;
        const seen = latest.get(m.userId);
        if (!seen || m.sinceMs > seen.sinceMs) latest.set(m.userId, { code, sinceMs: m.sinceMs });
      }
    }
    return new Map([...latest].map(([userId, { code }]) => [userId, code]));
  }

  /** How many sockets of a room hear its announcements. */
  audience(code: string): number {
    return this.rooms.get(code)?.size ?? 0;
  }

  /** Closes the sockets of a room whose user can no longer use it (or all, when the room is gone). */
  prune(code: string): void {
    const set = this.rooms.get(code);
    if (!set) return;
    const room = findRoom(this.ctx.db, code);
    for (const m of [...set]) {
      const lost = this.lostAccess(room, m.userId, m.tokenHash);
      if (lost === null) continue;
      // Closed first: whatever goes wrong after, the socket hears nothing more.
      m.socket.close(lost, lost === CLOSE_NO_ROOM ? 'room deleted' : 'no access to the room');
      this.leaveAudience(code, m);
    }
  }

  /** The close code for a socket whose user may not use the room now, or null while it may. */
  private lostAccess(room: RoomRow | null, userId: string, tokenHash: string): number | null {
    if (!room) return CLOSE_NO_ROOM;
    const now = this.ctx.now();
    const s = socketStanding(this.ctx.db, room, tokenHash);
    if (!s || s.userId !== userId || Date.parse(s.tokenExpiresAt) <= now.getTime()) return CLOSE_NOT_MEMBER;
    if (activeBan({ banned: s.accountBanned, banned_until: s.accountBannedUntil }, now))
      return CLOSE_NOT_MEMBER;
    return mayUseRoom(s) ? null : CLOSE_NOT_MEMBER;
  }

  /** The watch log only keeps books: its failures never cost a socket or an announcement. */
  private tellWatchLog(act: (log: WatchLog) => void): void {
    try {
      act(this.watch);
    } catch (err) {
      console.error('[localservice] watch log:', err);
    }
  }

  private joinAudience(code: string, m: Member): void {
    let set = this.rooms.get(code);
    if (!set) this.rooms.set(code, (set = new Set()));
    set.add(m);
    this.tellWatchLog((log) => log.viewerIn(code, m, m.userId));
    this.recheck ??= setInterval(() => this.recheckAll(), RECHECK_MS).unref();
  }

  private leaveAudience(code: string, m: Member): void {
    const set = this.rooms.get(code);
    set?.delete(m);
    if (set?.size === 0) this.rooms.delete(code);
    if (this.rooms.size === 0 && this.recheck) {
      clearInterval(this.recheck);
      this.recheck = null;
    }
    this.tellWatchLog((log) => log.viewerOut(code, m));
  }

  private recheckAll(): void {
    // The data file closes before the last sockets have finished closing.
    if (!this.ctx.db.open) return;
    for (const code of [...this.rooms.keys()]) {
      try {
        this.prune(code);
      } catch (err) {
        console.error('[localservice] room socket check:', err);
      }
    }
  }

  accept(socket: LiveSocket, rawCode: string | null): SocketPeer | null {
    const { db } = this.ctx;
    const user = socket.user!;
    const tokenHash = sha256Hex(socket.url.searchParams.get('token') ?? '');
    let code: string;
    try {
      code = roomCode(rawCode ?? '');
    } catch (err) {
      if (!(err instanceof HttpError)) throw err;
      socket.close(CLOSE_BAD_REQUEST, 'bad room code');
      return null;
    }
    const refused = this.lostAccess(findRoom(db, code), user.id, tokenHash);
    if (refused !== null) {
      socket.close(refused, refused === CLOSE_NO_ROOM ? 'no such room' : 'not a participant');
      return null;
    }
    const member: Member = { socket, userId: user.id, tokenHash, sinceMs: 0 };
    const joined = () => this.rooms.get(code)?.has(member) ?? false;
    const send = (frame: ServerFrame) => socket.send(frame);
    return {
      closed: () => this.leaveAudience(code, member),
      message: (text, receivedMs) => {
        const frame = parseClientFrame(text);
        if (!frame) return;
        switch (frame.type) {
          case 'HELLO': {
            // Access may have ended between the upgrade and this frame.
            const lost = this.lostAccess(findRoom(db, code), user.id, tokenHash);
            if (lost !== null) {
              socket.close(lost, 'no access to the room');
              return;
            }
            member.sinceMs = this.ctx.now().getTime();
            this.joinAudience(code, member);
            socket.greeted();
            send({ type: 'HELLO_ACK', payload: { protocol_version: PROTOCOL_VERSION } });
            const room = findRoom(db, code)!;
            const snapshot = playbackJson(playbackState(db, code, receivedMs), room, this.ctx.origin);
            send({ type: 'STATE_SNAPSHOT', payload: { snapshot } });
            return;
          }
          case 'TIME_SYNC':
            // Only what plays while the viewer's app is in front counts as seen.
            if (joined()) this.watch.viewerActive(code, member, frame.watchActive);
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
