// Pure decisions about a room's videos: what a link is, where it plays, and the playlist's order.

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
