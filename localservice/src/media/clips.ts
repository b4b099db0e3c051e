import os from 'node:os';
import path from 'node:path';

// The test clips made by scripts/make-test-media.sh, and the rules the media route follows.

export const MEDIA_PREFIX = '/zeyo-media/';

/** Where the clips are: the same variable and default as the script that makes them. */
export function mediaRoot(env: NodeJS.ProcessEnv = process.env): string {
  if (env.ZEYO_TEST_MEDIA) return path.resolve(env.ZEYO_TEST_MEDIA);
  const cache = env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
  return path.join(cache, 'zeyo-test-media');
}

export interface Clip {
  /** Path under the media folder and under `/zeyo-media/`. */
  name: string;
  /** Playing time in seconds; null for a file that does not play. */
  durationS: number | null;
  about: string;
}

export const CLIPS: readonly Clip[] = [
  {
    name: 'clip-120s.mp4',
    durationS: 120,
    about: 'H.264/AAC, 320×180, timecode burnt in, index at the front',
  },
  { name: 'clip-120s.webm', durationS: 120, about: 'the same picture and tone as VP9/Opus' },
  { name: 'clip-6s.mp4', durationS: 6, about: 'a short H.264/AAC clip' },
  { name: 'clip-0.5s.mp4', durationS: 0.5, about: 'a clip that ends almost at once' },
  { name: 'hls-ts/index.m3u8', durationS: 120, about: 'HLS of the 120 s clip, 4 s MPEG-TS segments' },
  { name: 'hls-fmp4/index.m3u8', durationS: 120, about: 'HLS of the 120 s clip, fragmented MP4 segments' },
  { name: 'hls-ts/long-10h.m3u8', durationS: 36000, about: 'ten hours: the TS segments 300 times over' },
  { name: 'broken-truncated.mp4', durationS: null, about: 'the 6 s clip cut off halfway' },
  { name: 'broken-garbage.mp4', durationS: null, about: 'random bytes behind a video name' },
];

const CONTENT_TYPES: Record<string, string> = {
  '.mp4': 'video/mp4',
  '.m4s': 'video/iso.segment',
  '.webm': 'video/webm',
  '.m3u8': 'application/vnd.apple.mpegurl',
  '.ts': 'video/mp2t',
};

/** The type a media file is served with; null for anything that is not one of ours. */
export function contentTypeOf(name: string): string | null {
  return CONTENT_TYPES[path.extname(name).toLowerCase()] ?? null;
}

const SEGMENT = /^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$/;

/**
 * The parts of a requested path below the media prefix, taken from the raw URL so nothing is
 * decoded first: only plain names (no `%`, no empty or dot-led parts, hence no `..`, no hidden
 * files, no absolute paths) get through; anything else is null and answers 404.
 */
export function clipSegments(rawPath: string): string[] | null {
  if (rawPath.length === 0 || rawPath.length > 512) return null;
  const parts = rawPath.split('/');
  if (parts.length > 4 || !parts.every((p) => SEGMENT.test(p))) return null;
  return contentTypeOf(parts[parts.length - 1]) ? parts : null;
}

export type RangeAnswer =
  { kind: 'whole' } | { kind: 'partial'; start: number; end: number } | { kind: 'unsatisfiable' };

/**
 * What a `Range` header asks of a file of `size` bytes. A single byte range is honoured (end clamped
 * to the file, a suffix longer than the file is the whole file as a range). A range starting at or
 * past the end, a zero suffix, or any range of an empty file cannot be satisfied (416). Everything
 * else — no header, another unit, bad syntax, last before first, several ranges — is ignored and the
 * whole file goes out with 200: ignoring a range is always allowed, and players never ask for several.
 */
export function parseRange(header: string | undefined, size: number): RangeAnswer {
  if (header === undefined) return { kind: 'whole' };
  const m = /^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$/i.exec(header);
  if (!m || (m[1] === '' && m[2] === '')) return { kind: 'whole' };
  if (m[1] === '') {
    const suffix = Number(m[2]);
    if (suffix === 0 || size === 0) return { kind: 'unsatisfiable' };
    return { kind: 'partial', start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(m[1]);
  const last = m[2] === '' ? Infinity : Number(m[2]);
  if (last < start) return { kind: 'whole' };
  if (start >= size) return { kind: 'unsatisfiable' };
  return { kind: 'partial', start, end: Math.min(last, size - 1) };
}
