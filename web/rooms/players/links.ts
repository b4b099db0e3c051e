// Video links: which site a link belongs to, the form it is stored in, the title it suggests and the
// embedded player it maps to. Everything here is pure and total: links come from users, other clients
// and the service, so no input may make these functions throw.
import { serviceOrigin } from '../../core/config';
import type { Room, SourceType } from '../types';
import type { EmbedProvider, EmbedTarget } from './types';

export const SOURCE_LABELS: Readonly<Record<SourceType, string>> = {
  direct_url: 'Видео по ссылке',
  vk_video: 'VK Видео',
  rutube_video: 'Rutube',
  youtube_video: 'YouTube',
  yandex_video: 'Яндекс Видео',
  unknown: 'Видео',
};

const isKnownType = (type: string): type is SourceType => Object.hasOwn(SOURCE_LABELS, type);

/** The label of a source type; anything unknown is just "Видео". */
export const sourceLabel = (type: string): string =>
  isKnownType(type) ? SOURCE_LABELS[type] : SOURCE_LABELS.unknown;

/** The trimmed text as an http(s) address with a host, or null. */
export function parseWebLink(text: string): URL | null {
  let url: URL;
  try {
    url = new URL(String(text).trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  return url.hostname ? url : null;
}

// Sites are recognised by the parsed host, never by a substring of the whole link: a file named
// "rutube-intro.mp4" on some CDN is not a Rutube video.
const VK_HOSTS = ['vk.com', 'vkvideo.ru', 'vk.ru'];
const VK_MAIN = 'vk.com';
const RUTUBE_HOSTS = ['rutube.ru'];
const YOUTUBE_HOSTS = ['youtube.com', 'youtu.be', 'youtube-nocookie.com'];
const YOUTUBE_SHORT = 'youtu.be';
const DZEN_HOSTS = ['dzen.ru', 'zen.yandex.ru'];
const YANDEX_PORTALS = ['yandex.ru', 'yandex.com'];

const onHost = (host: string, domain: string) => host === domain || host.endsWith('.' + domain);
const onAnyHost = (host: string, domains: readonly string[]) => domains.some((d) => onHost(host, d));
const isVideoPath = (path: string) => /^\/video(?:\/|$)/i.test(path);

function typeOfUrl(url: URL): SourceType {
  const host = url.hostname.toLowerCase();
  if (onAnyHost(host, VK_HOSTS)) return 'vk_video';
  if (onAnyHost(host, RUTUBE_HOSTS)) return 'rutube_video';
  if (onAnyHost(host, YOUTUBE_HOSTS)) return 'youtube_video';
  if (onAnyHost(host, DZEN_HOSTS)) return 'yandex_video';
  if (onAnyHost(host, YANDEX_PORTALS) && isVideoPath(url.pathname)) return 'yandex_video';
  return 'direct_url';
}

/** The site a link belongs to; a text that is no web address counts as a plain link. */
export function detectSourceType(link: string): SourceType {
  const url = parseWebLink(link);
  return url ? typeOfUrl(url) : 'direct_url';
}

/** `vk` and `rutube` play through their official players; everything else is direct. */
export function playbackSource(type: string): 'vk' | 'rutube' | 'direct' {
  if (type === 'vk_video') return 'vk';
  if (type === 'rutube_video') return 'rutube';
  return 'direct';
}

function safeDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

const TOKEN = /^[A-Za-z0-9_-]+$/;

/** A query parameter read with a plain pattern, for links that may no longer parse after decoding. */
function queryParam(link: string, name: string): string | null {
  const m = new RegExp(`[?&]${name}=([^&#]*)`).exec(link);
  return m ? m[1] : null;
}

function vkHash(decoded: string): string | null {
  const hash = queryParam(decoded, 'hash');
  return hash !== null && TOKEN.test(hash) ? hash : null;
}

function vkClip(decoded: string): { owner: string; clip: string } | null {
  const m = /(?:video|clip)(-?\d+)_(\d+)/.exec(decoded);
  return m ? { owner: m[1], clip: m[2] } : null;
}

const vkExtPage = (owner: string, clip: string, tail: string, hash: string | null) =>
  `https://${VK_MAIN}/video_ext.php?oid=${owner}&id=${clip}&${tail}${hash ? `&hash=${hash}` : ''}`;

function normaliseVk(trimmed: string, url: URL): string | null {
  const decoded = safeDecode(trimmed);
  if (onHost(url.hostname, VK_MAIN) && url.pathname === '/video_ext.php') return trimmed;
  const clip = vkClip(decoded);
  return clip ? vkExtPage(clip.owner, clip.clip, 'hd=2&autoplay=0', vkHash(decoded)) : null;
}

function rutubeId(url: URL): string | null {
  const segments = url.pathname.split('/').filter(Boolean);
  const at = (name: string) => segments.findIndex((s) => s.toLowerCase() === name);
  const video = at('video');
  if (video >= 0) {
    const next = segments[video + 1];
    const id = next?.toLowerCase() === 'private' ? segments[video + 2] : next;
    if (id) return id;
  }
  const shorts = at('shorts');
  return shorts >= 0 ? (segments[shorts + 1] ?? null) : null;
}

function normaliseRutube(trimmed: string, url: URL): string | null {
  if (url.pathname.includes('/play/embed/')) return trimmed;
  const id = rutubeId(url);
  if (!id) return null;
  const p = url.searchParams.get('p');
  return p === null
    ? `https://rutube.ru/play/embed/${id}`
    : `https://rutube.ru/play/embed/${id}/?p=${encodeURIComponent(p)}`;
}

function youtubeId(url: URL, token: RegExp): string | null {
  const path = onHost(url.hostname, YOUTUBE_SHORT)
    ? /^\/([^/?#]+)/.exec(url.pathname)
    : /^\/(?:embed|shorts|live|v)\/([^/?#]+)/.exec(url.pathname);
  const id = path?.[1] ?? url.searchParams.get('v');
  return id && token.test(id) ? id : null;
}

/** Seconds from a `t` or `start` value: plain digits, or an h-m-s sum such as "1h2m3s". */
export function youtubeStart(url: URL): number {
  const raw = (url.searchParams.get('t') ?? url.searchParams.get('start') ?? '').toLowerCase();
  if (/^\d+$/.test(raw)) return Number(raw);
  const unit: Record<string, number> = { h: 3600, m: 60, s: 1 };
  let total = 0;
  for (const m of raw.matchAll(/(\d+)([hms])/g)) total += Number(m[1]) * unit[m[2]];
  return Number.isFinite(total) ? total : 0;
}

const YOUTUBE_EMBED = 'https://www.youtube.com/embed/';

function normaliseYoutube(url: URL): string | null {
  const id = youtubeId(url, TOKEN);
  if (!id) return null;
  const start = youtubeStart(url);
  return `${YOUTUBE_EMBED}${id}?playsinline=1&rel=0${start > 0 ? `&start=${start}` : ''}`;
}

/** The form a link is stored in for a room or the playlist. */
export function normaliseLink(link: string, type: string): string {
  const trimmed = String(link).trim();
  const url = parseWebLink(trimmed);
  if (!url) return trimmed;
  let stored: string | null = trimmed;
  if (type === 'vk_video') stored = normaliseVk(trimmed, url);
  else if (type === 'rutube_video') stored = normaliseRutube(trimmed, url);
  else if (type === 'youtube_video') stored = normaliseYoutube(url);
  return stored ?? trimmed;
}

const codePoints = (text: string) => [...text];

/** A title from the address: the label for known sites, the file name made readable for plain links. */
export function deriveTitle(url: URL, type: string, max = 100): string {
  const label = sourceLabel(type);
  if (type !== 'direct_url' && type !== 'unknown') return label;
  const segments = url.pathname.split('/').filter(Boolean);
  let name = safeDecode(segments.at(-1) ?? '');
  const dot = name.lastIndexOf('.');
  if (dot > 0) name = name.slice(0, dot);
  name = name.replace(/[-_]/g, ' ').trim();
  const chars = codePoints(name);
  if (chars.length < 3 || chars.length > max || !/\p{L}/u.test(name)) return label;
  return chars[0].toUpperCase() + chars.slice(1).join('');
}

type RoomSource = Pick<Room, 'current_media' | 'video_url' | 'playback_source'>;

/** The site a room shows in lists: what its media says, else its playback source, else its link. */
export function roomSourceType(room: RoomSource): SourceType {
  const media = room.current_media;
  const declared = media?.source_type;
  if (declared && isKnownType(declared) && declared !== 'direct_url' && declared !== 'unknown') {
    return declared;
  }
  const playback = String(room.playback_source ?? '').toLowerCase();
  if (playback === 'vk') return 'vk_video';
  if (playback === 'rutube') return 'rutube_video';
  const link = media?.source_value || room.video_url;
  return link ? detectSourceType(link) : 'direct_url';
}

const FILE_LINK = /\.(?:mp4|m3u8|mov|webm)(?:\?|$)/;

function embedProvider(trimmed: string): EmbedProvider | null {
  if (FILE_LINK.test(trimmed.toLowerCase())) return null;
  const type = detectSourceType(trimmed);
  if (type === 'vk_video') return 'vk';
  if (type === 'rutube_video') return 'rutube';
  if (type === 'youtube_video') return 'youtube';
  return null;
}

function vkEmbed(trimmed: string): string | null {
  const decoded = safeDecode(trimmed);
  const hash = vkHash(decoded);
  let owner: string | null = null;
  let clip: string | null = null;
  if (/\/video_ext\.php/i.test(decoded)) {
    owner = /[?&]oid=(-?\d+)(?=[&#]|$)/.exec(decoded)?.[1] ?? null;
    clip = /[?&]id=(\d+)(?=[&#]|$)/.exec(decoded)?.[1] ?? null;
  }
  if (owner === null || clip === null) {
    const found = vkClip(decoded);
    if (!found) return null;
    ({ owner, clip } = found);
  }
  return vkExtPage(owner, clip, 'hd=2&js_api=1', hash);
}

function rutubeEmbed(url: URL): string | null {
  const id =
    /\/play\/embed\/([A-Za-z0-9_-]+)/.exec(url.pathname)?.[1] ??
    /\/video\/private\/([A-Za-z0-9_-]+)/.exec(url.pathname)?.[1] ??
    /\/video\/([A-Za-z0-9_-]+)/.exec(url.pathname)?.[1];
  if (!id) return null;
  const p = queryParam(url.search, 'p');
  return p === null ? `https://rutube.ru/play/embed/${id}/` : `https://rutube.ru/play/embed/${id}/?p=${p}`;
}

function youtubeEmbed(url: URL, origin: string): string | null {
  const id = youtubeId(url, TOKEN);
  if (!id) return null;
  // The start offset of a stored link is left out: the room's playback state decides the position.
  return `${YOUTUBE_EMBED}${id}?playsinline=1&rel=0&enablejsapi=1&origin=${encodeURIComponent(origin)}`;
}

/** The embedded player for a room link, or null when the link is for the page's own video element.
 * `origin` is the service site's origin, which the YouTube player answers to. */
export function buildEmbed(link: string, origin: string = serviceOrigin()): EmbedTarget | null {
  const trimmed = String(link).trim();
  const provider = embedProvider(trimmed);
  const url = provider ? parseWebLink(trimmed) : null;
  if (!provider || !url) return null;
  let src: string | null = null;
  if (provider === 'vk') src = vkEmbed(trimmed);
  else if (provider === 'rutube') src = rutubeEmbed(url);
  else src = youtubeEmbed(url, origin);
  return src ? { provider, src } : null;
}

const PLAYABLE_FILE = /\.(?:mp4|m4v|webm|mov|m3u8)(?:[?#]|$)/i;

/** Whether the page's own video element can play the link. */
export function directPlayable(link: string, roomMediaType: string | null | undefined): boolean {
  const text = String(link).trim();
  if (!/^https?:\/\//i.test(text)) return false;
  return roomMediaType === 'direct_url' || PLAYABLE_FILE.test(text);
}

export const isHlsLink = (link: string): boolean => /\.m3u8(?:[?#]|$)/i.test(String(link).trim());

/** The preview image of a YouTube video, or null for anything else. */
export function youtubeThumbnail(url: URL): string | null {
  if (!onAnyHost(url.hostname.toLowerCase(), YOUTUBE_HOSTS)) return null;
  const id = youtubeId(url, /^[\w-]+$/);
  return id ? `https://i.ytimg.com/vi/${id}/hqdefault.jpg` : null;
}
