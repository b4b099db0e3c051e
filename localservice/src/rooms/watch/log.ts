import type { AppContext } from '../../context.ts';
import { currentItem, playbackState, queueItem, type PlaybackState } from '../media/index.ts';
import { mergeSpans, playedSpan, type Span } from './rules.ts';

// What each viewer's socket saw of a room's videos: while a socket is in the room's audience and its
// app is active, whatever the room plays counts as seen by its user. Kept in memory: sockets do not
// outlive the process either.

/** One stretch of playing seen by some viewers together. */
export interface Watched {
  code: string;
  mediaId: string;
  /** When the stretch began, service clock. */
  fromMs: number;
  ms: number;
  userIds: string[];
}

interface RoomWatch {
  state: PlaybackState;
  mediaId: string | null;
  /** Up to when the room's playing has been counted. */
  countedToMs: number;
  viewers: Map<object, { userId: string; active: boolean }>;
}

export interface Forced {
  verdict: string;
  completion: number | null;
  largest_gap_seconds: number | null;
}

export class WatchLog {
  private readonly rooms = new Map<string, RoomWatch>();
  private readonly seen = new Map<string, Span[]>();
  private readonly listeners: ((w: Watched) => void)[] = [];
  private readonly forced = new Map<string, Forced>();

  constructor(private readonly ctx: AppContext) {}

  /** Called with every stretch of playing counted, for whoever keeps evenings. */
  onWatched(listener: (w: Watched) => void): void {
    this.listeners.push(listener);
  }

  viewerIn(code: string, socket: object, userId: string): void {
    const room = this.room(code);
    this.count(code, room);
    room.viewers.set(socket, { userId, active: true });
  }

  viewerOut(code: string, socket: object): void {
    const room = this.rooms.get(code);
    if (!room?.viewers.has(socket)) return;
    try {
      this.count(code, room);
    } finally {
      // A viewer left behind would be counted, and fail, for as long as the room lives.
      room.viewers.delete(socket);
      if (room.viewers.size === 0) this.rooms.delete(code);
    }
  }

  viewerActive(code: string, socket: object, active: boolean): void {
    const room = this.rooms.get(code);
    const viewer = room?.viewers.get(socket);
    if (!room || !viewer || viewer.active === active) return;
    this.count(code, room);
    viewer.active = active;
  }

  /** The room's playback or video changed: what played until now counts under the old state. */
  stateChanged(code: string): void {
    const room = this.rooms.get(code);
    if (!room) return;
    this.count(code, room);
    this.load(code, room);
  }

  /** The stretches of a video a user has seen in a room, up to now. */
  spans(code: string, userId: string, mediaId: string): Span[] {
    const room = this.rooms.get(code);
    if (room) this.count(code, room);
    return this.seen.get(key(code, userId, mediaId)) ?? [];
  }

  /** Counts every room up to now (before reading what the listeners keep). */
  countAll(): void {
    for (const [code, room] of this.rooms) {
      try {
        this.count(code, room);
      } catch (err) {
        console.error('[localservice] watch log count:', err);
      }
    }
  }

  /** Puts seen stretches in place, as if the user had watched them. */
  addSeen(code: string, userId: string, mediaId: string, spans: readonly Span[]): void {
    const k = key(code, userId, mediaId);
    this.seen.set(k, mergeSpans([...(this.seen.get(k) ?? []), ...spans]));
  }

  /** A verdict a test wants a user to get in a room, whatever they saw (null: the real one again). */
  force(code: string, userId: string, verdict: Forced | null): void {
    const k = `${code}\n${userId}`;
    if (verdict) this.forced.set(k, verdict);
    else this.forced.delete(k);
  }

  forcedVerdict(code: string, userId: string): Forced | null {
    return this.forced.get(`${code}\n${userId}`) ?? null;
  }

  private room(code: string): RoomWatch {
    let room = this.rooms.get(code);
    if (!room) {
      room = { state: null!, mediaId: null, countedToMs: 0, viewers: new Map() };
      this.load(code, room);
      this.rooms.set(code, room);
    }
    return room;
  }

  private load(code: string, room: RoomWatch): void {
    const nowMs = this.ctx.now().getTime();
    room.state = playbackState(this.ctx.db, code, nowMs);
    room.mediaId = currentItem(this.ctx.db, code)?.id ?? null;
    room.countedToMs = nowMs;
  }

  private count(code: string, room: RoomWatch): void {
    const nowMs = this.ctx.now().getTime();
    const from = room.countedToMs;
    room.countedToMs = nowMs;
    if (room.mediaId === null || !this.ctx.db.open) return;
    const duration = queueItem(this.ctx.db, code, room.mediaId)?.duration_ms ?? null;
    const span = playedSpan(room.state, from, nowMs, duration);
    if (!span) return;
    const userIds = [...new Set([...room.viewers.values()].filter((v) => v.active).map((v) => v.userId))];
    if (userIds.length === 0) return;
    for (const userId of userIds) this.addSeen(code, userId, room.mediaId, [span]);
    const watched = { code, mediaId: room.mediaId, fromMs: from, ms: span[1] - span[0], userIds };
    for (const listener of this.listeners) {
      // What one listener keeps must not stop the others, nor whoever changed the room.
      try {
        listener(watched);
      } catch (err) {
        console.error('[localservice] watch log listener:', err);
      }
    }
  }
}

const key = (code: string, userId: string, mediaId: string) => `${code}\n${userId}\n${mediaId}`;
