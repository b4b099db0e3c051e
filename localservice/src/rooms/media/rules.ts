// Pure decisions about a room's videos: what a link is, where it plays, the playlist's order, and the
// playback authority (whether a change is taken, when a video has played to its end).

export const NO_RIGHT = 'Ведущий не выдал вам это право.';
export const STALE_BASE = 'Состояние комнаты уже изменилось. Попробуйте ещё раз.';
export const PLAYLIST_RIGHT = 'Менять плейлист может ведущий или тот, кому он дал право на смену видео.';

export const SOURCE_TYPES = [
  'direct_url',
  'vk_video',
  'rutube_video',
  'youtube_video',
  'yandex_video',
  'unknown',
] as const;
export type SourceType = (typeof SOURCE_TYPES)[number];

export const LINK_MAX = 2048;

/** Clips of the service's own media route are stored by path and linked on its origin when read. */
export const OWN_MEDIA_PREFIX = '/zeyo-media/';

/** A video or picture link as people give it: an absolute http(s) address with a host, or null. */
export function parseWebLink(raw: string): URL | null {
  const text = raw.trim();
  if (!text || text.length > LINK_MAX) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname ? url : null;
}

const onDomain = (host: string, domain: string) => host === domain || host.endsWith(`.${domain}`);
const DIRECT_FILE = /\.(mp4|m4v|webm|mov|m3u8)$/i;

/** The kind of a video link, judged by the host it points at (not by words anywhere in it). */
export function detectSourceType(link: URL): SourceType {
  const host = link.hostname.toLowerCase().replace(/\.$/, '');
  if (['vk.com', 'vk.ru', 'vkvideo.ru'].some((d) => onDomain(host, d))) return 'vk_video';
  if (onDomain(host, 'rutube.ru')) return 'rutube_video';
  if (['youtube.com', 'youtu.be', 'youtube-nocookie.com'].some((d) => onDomain(host, d))) {
    return 'youtube_video';
  }
  if (onDomain(host, 'dzen.ru') || onDomain(host, 'zen.yandex.ru')) return 'yandex_video';
  if ((onDomain(host, 'yandex.ru') || onDomain(host, 'ya.ru')) && /^\/video(\/|$)/.test(link.pathname)) {
    return 'yandex_video';
  }
  if (DIRECT_FILE.test(link.pathname)) return 'direct_url';
  return 'unknown';
}

/** Which player family a room's video needs. */
export const playbackSourceOf = (type: SourceType): 'vk' | 'rutube' | 'direct' =>
  type === 'vk_video' ? 'vk' : type === 'rutube_video' ? 'rutube' : 'direct';

/** A stored link as clients read it. */
export const linkFor = (stored: string, origin: string): string =>
  stored.startsWith(OWN_MEDIA_PREFIX) ? `${origin}${stored}` : stored;

export interface SetupItem {
  title?: string;
  source_value: string;
  source_type?: SourceType;
  thumbnail_url?: string;
}

/** An item a test set-up gives: a web link, or a clip of our own media route by its path; else null. */
export function setupItem(b: SetupItem) {
  const own = b.source_value.startsWith(OWN_MEDIA_PREFIX) && !b.source_value.includes('..');
  const link = own ? null : parseWebLink(b.source_value);
  if (!own && !link) return null;
  return {
    title: b.title ?? '',
    source_type: b.source_type ?? (link ? detectSourceType(link) : 'direct_url'),
    source_value: link ? link.href : b.source_value,
    thumbnail_url: b.thumbnail_url ?? null,
  };
}

export interface Ordered {
  id: string;
  is_current: boolean;
}

/** The item that plays after the current one: the next in order, or the first when none is current. */
export function nextItem<T extends Ordered>(items: readonly T[]): T | null {
  const at = items.findIndex((i) => i.is_current);
  return items[at + 1] ?? null;
}

export type Reorder = { ok: true; ids: string[] } | { ok: false; reason: 'missing' | 'current' };

/**
 * The playlist's order after moving one item to `target` (an index into the whole list). What has
 * played stays where it is: an item lands no higher than the first place after the current one.
 */
export function reorder(items: readonly Ordered[], itemId: string, target: number): Reorder {
  const from = items.findIndex((i) => i.id === itemId);
  if (from < 0) return { ok: false, reason: 'missing' };
  if (items[from].is_current) return { ok: false, reason: 'current' };
  const ids = items.map((i) => i.id);
  ids.splice(from, 1);
  const current = items.findIndex((i) => i.is_current);
  const firstFree = current < 0 ? 0 : from < current ? current : current + 1;
  const place = Math.min(Math.max(Math.trunc(target), firstFree), ids.length);
  ids.splice(place, 0, itemId);
  return { ok: true, ids };
}

/** The playlist is the host's, and of whoever the host gave the right to change the video. */
export const mayChangeVideo = (owner: boolean, canChangeVideo: boolean): boolean => owner || canChangeVideo;

/**
 * How far a requested position may lie from where the room is now and still count as "the same
 * place": a viewer's player may drift this far before the room corrects it with a hard seek.
 */
export const POSITION_TOLERANCE_MS = 2000;

/** How many applied event ids a room remembers, so that a late repeat is still recognised. */
export const EVENT_WINDOW = 256;

export interface PlaybackState {
  seq: number;
  media_epoch: number;
  is_playing: boolean;
  anchor_position_ms: number;
  /** Service-clock time of the anchor, epoch milliseconds. */
  anchor_updated_at_ms: number;
  playback_rate: number;
}

export interface PlaybackChange {
  is_playing: boolean;
  position_ms: number;
  base_seq: number;
  media_epoch: number;
  /** The change's event id is among those the room has already applied. */
  applied_before: boolean;
}

export interface PlaybackRights {
  owner: boolean;
  can_seek: boolean;
  can_pause: boolean;
}

export type PlaybackVerdict =
  | { kind: 'repeat' }
  | { kind: 'refuse'; status: 403 | 409; detail: string }
  | { kind: 'apply'; is_playing: boolean; anchor_position_ms: number; anchor_updated_at_ms: number };

/** Where the room's video is at `nowMs` on the service clock. */
export function expectedPositionMs(state: PlaybackState, nowMs: number): number {
  if (!state.is_playing) return state.anchor_position_ms;
  return state.anchor_position_ms + Math.max(0, nowMs - state.anchor_updated_at_ms) * state.playback_rate;
}

/**
 * Judges a change by what it does, not by the name the client gave it: moving the position needs
 * the seek right, starting or stopping needs the pause right. The host may do everything.
 */
export function judgePlaybackChange(
  current: PlaybackState,
  change: PlaybackChange,
  rights: PlaybackRights,
  nowMs: number,
  durationMs: number | null = null,
): PlaybackVerdict {
  // The same change sent twice (an answer lost on the way) is applied once.
  if (change.applied_before) return { kind: 'repeat' };
  if (change.base_seq !== current.seq || change.media_epoch !== current.media_epoch) {
    return { kind: 'refuse', status: 409, detail: STALE_BASE };
  }
  // Nothing is anchored past a known end: such a room would only keep ending on every client.
  const end = durationMs !== null && durationMs > 0 ? durationMs : Number.POSITIVE_INFINITY;
  const here = Math.min(expectedPositionMs(current, nowMs), end);
  const asked = Math.min(change.position_ms, end);
  const moves = Math.abs(asked - here) > POSITION_TOLERANCE_MS;
  const toggles = change.is_playing !== current.is_playing;
  const mayMove = rights.owner || rights.can_seek;
  if ((moves && !mayMove) || (toggles && !rights.owner && !rights.can_pause)) {
    return { kind: 'refuse', status: 403, detail: NO_RIGHT };
  }
  return {
    kind: 'apply',
    is_playing: change.is_playing,
    // Without the seek right the room stays exactly where it is, drift and all.
    anchor_position_ms: mayMove ? asked : Math.round(here),
    anchor_updated_at_ms: nowMs,
  };
}

/**
 * When the current video will have played to its end, on the service clock; null while that cannot
 * happen (no known duration, or paused before the end). A paused room already at the end is due now.
 */
export function advanceDueAt(state: PlaybackState, durationMs: number | null, nowMs: number): number | null {
  if (durationMs === null || durationMs <= 0) return null;
  if (!state.is_playing) return state.anchor_position_ms >= durationMs ? nowMs : null;
  const rate = state.playback_rate > 0 ? state.playback_rate : 1;
  return state.anchor_updated_at_ms + Math.max(0, durationMs - state.anchor_position_ms) / rate;
}
