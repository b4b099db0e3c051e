import type { AppContext } from '../../context.ts';
import {
  currentItem,
  playbackState,
  queueRows,
  roomsWithKnownEnd,
  savePlayback,
  switchMedia,
} from './store.ts';
import { advanceDueAt, expectedPositionMs, nextItem } from './rules.ts';

// The playlist moves on by itself: when the current video has played to its reported end, the next
// item becomes the room's video (or, with nothing after it, the room stops at the end).

// setTimeout keeps at most this many milliseconds; a later end is planned again when this fires.
const LONGEST_WAIT_MS = 2 ** 31 - 1;

export type Advance = 'next' | 'end' | 'none';

/** What the clock tells a room's sockets; the room's news provides it. */
export interface PlaybackNews {
  /** A new video, with everything that goes with it. */
  mediaSwitched(code: string): unknown;
  /** The playback as it stands. */
  state(code: string): unknown;
}

export class MediaClock {
  private readonly timers = new Map<string, NodeJS.Timeout>();

  constructor(
    private readonly ctx: AppContext,
    private readonly news: PlaybackNews,
  ) {}

  /** Plans every room that may move on (at start: timers do not outlive the process). */
  planAll(): void {
    for (const code of roomsWithKnownEnd(this.ctx.db)) this.plan(code);
  }

  /** (Re)plans the end of a room's current video, after anything that may have moved it. */
  plan(code: string): void {
    this.forget(code);
    const due = this.dueAt(code);
    if (due === null) return;
    const wait = Math.min(Math.max(0, due - this.ctx.now().getTime()), LONGEST_WAIT_MS);
    this.timers.set(code, setTimeout(() => this.fire(code), wait).unref());
  }

  forget(code: string): void {
    clearTimeout(this.timers.get(code));
    this.timers.delete(code);
  }

  /** Moves the room on from its current video now, whether or not it has ended. */
  advance(code: string): Advance {
    const { db } = this.ctx;
    const nowMs = this.ctx.now().getTime();
    const next = nextItem(queueRows(db, code).map((r) => ({ ...r, is_current: r.is_current === 1 })));
    if (next) {
      switchMedia(db, code, next.id, true, nowMs);
      this.news.mediaSwitched(code);
      this.plan(code);
      return 'next';
    }
    const state = playbackState(db, code, nowMs);
    if (!state.is_playing) return 'none';
    const end = currentItem(db, code)?.duration_ms ?? Math.round(expectedPositionMs(state, nowMs));
    savePlayback(db, code, { is_playing: false, anchor_position_ms: end, anchor_updated_at_ms: nowMs }, null);
    this.news.state(code);
    return 'end';
  }

  private dueAt(code: string): number | null {
    const { db } = this.ctx;
    const item = currentItem(db, code);
    if (!item) return null;
    const nowMs = this.ctx.now().getTime();
    return advanceDueAt(playbackState(db, code, nowMs), item.duration_ms, nowMs);
  }

  private fire(code: string): void {
    this.timers.delete(code);
    // The data file closes on shutdown while timers may still be due.
    if (!this.ctx.db.open) return;
    try {
      const due = this.dueAt(code);
      if (due === null) return;
      if (due > this.ctx.now().getTime()) this.plan(code);
      else this.advance(code);
    } catch (err) {
      console.error(`[localservice] room ${code} advance:`, err);
    }
  }
}
