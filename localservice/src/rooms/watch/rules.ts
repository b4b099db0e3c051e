// How much of a video a viewer saw, and what to ask them about it when they leave. Spans are
// [from, to) positions in milliseconds of the video.

export type Span = readonly [number, number];

/** Below this share of a film nothing is asked: the viewer only looked in. */
export const ASK_FROM = 0.25;
/** From this share on, with no big skip, the film counts as watched without asking. */
export const WATCHED_FROM = 0.9;
/** A skipped stretch this long (or longer) means the viewer jumped over part of the film. */
export const BIG_GAP_MS = 5 * 60_000;

/** Sorted spans with overlaps and touching neighbours joined; empty and reversed spans dropped. */
export function mergeSpans(spans: readonly Span[]): Span[] {
  const sorted = spans.filter(([a, b]) => b > a).sort((x, y) => x[0] - y[0]);
  const out: [number, number][] = [];
  for (const [a, b] of sorted) {
    const last = out[out.length - 1];
    if (last && a <= last[1]) last[1] = Math.max(last[1], b);
    else out.push([a, b]);
  }
  return out;
}

export interface WatchSummary {
  seenMs: number;
  /** The seen share of the video, 0..1; null while its length is unknown. */
  completion: number | null;
  /** The longest stretch left out between the start and the furthest point seen. */
  largestGapMs: number;
}

export function summarise(spans: readonly Span[], durationMs: number | null): WatchSummary {
  const end = durationMs ?? Infinity;
  const merged = mergeSpans(spans.map(([a, b]) => [Math.max(0, a), Math.min(b, end)] as Span));
  let seenMs = 0;
  let largestGapMs = 0;
  let reached = 0;
  for (const [a, b] of merged) {
    largestGapMs = Math.max(largestGapMs, a - reached);
    seenMs += b - a;
    reached = b;
  }
  const completion = durationMs && durationMs > 0 ? Math.min(1, seenMs / durationMs) : null;
  return { seenMs, completion, largestGapMs };
}

export type Verdict = 'ask' | 'watched' | 'none';

/**
 * Watched outright only when nearly all of it was seen without a big skip; asked when a fair part was
 * seen; otherwise nothing. A video of unknown length is asked about after half an hour seen.
 */
export function judgeWatch(s: WatchSummary): Verdict {
  if (s.completion === null) return s.seenMs >= 30 * 60_000 ? 'ask' : 'none';
  if (s.completion >= WATCHED_FROM && s.largestGapMs < BIG_GAP_MS) return 'watched';
  return s.completion >= ASK_FROM ? 'ask' : 'none';
}

/** The span a playing room covers between two moments, clipped to the video's length. */
export function playedSpan(
  state: {
    is_playing: boolean;
    anchor_position_ms: number;
    anchor_updated_at_ms: number;
    playback_rate: number;
  },
  fromMs: number,
  toMs: number,
  durationMs: number | null,
): Span | null {
  if (!state.is_playing || toMs <= fromMs) return null;
  const at = (t: number) =>
    state.anchor_position_ms + Math.max(0, t - state.anchor_updated_at_ms) * state.playback_rate;
  const end = durationMs ?? Infinity;
  const a = Math.min(at(fromMs), end);
  const b = Math.min(at(toMs), end);
  return b > a ? [a, b] : null;
}
