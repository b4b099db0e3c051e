import { createHash } from 'node:crypto';

// Which provider player addresses the player page takes, and which local clip stands in for each.
// The page frames nothing remote: with no internet here it plays one of our clips instead.

export type Provider = 'vk' | 'rutube' | 'youtube';

export const BAD_PROVIDER = 'Неизвестный видеосервис.';
export const BAD_SRC = 'Адрес плеера не подходит для этого видеосервиса.';
export const BAD_QUERY = 'Плееру нужны ровно два параметра: provider и src.';

const SRC_MAX = 2048;
const TOKEN = /^[A-Za-z0-9_-]{1,64}$/;
const DIGITS = /^\d{1,4}$/;

interface Shape {
  hosts: readonly string[];
  /** The video's identity from the path, or null when the path is not this provider's player. */
  id(url: URL): string | null;
  /** Query keys the provider's player address may carry, each with its value's pattern. */
  query: Readonly<Record<string, RegExp>>;
}

const SHAPES: Readonly<Record<Provider, Shape>> = {
  vk: {
    hosts: ['vk.com', 'www.vk.com', 'vk.ru', 'vkvideo.ru'],
    id(url) {
      if (url.pathname !== '/video_ext.php') return null;
      const oid = url.searchParams.getAll('oid');
      const id = url.searchParams.getAll('id');
      if (oid.length !== 1 || id.length !== 1 || !/^-?\d{1,20}$/.test(oid[0]) || !/^\d{1,20}$/.test(id[0])) {
        return null;
      }
      return `${oid[0]}_${id[0]}`;
    },
    query: {
      oid: /^-?\d{1,20}$/,
      id: /^\d{1,20}$/,
      hd: DIGITS,
      js_api: DIGITS,
      autoplay: DIGITS,
      hash: TOKEN,
    },
  },
  rutube: {
    hosts: ['rutube.ru', 'www.rutube.ru'],
    id: (url) => /^\/play\/embed\/([A-Za-z0-9_-]{1,64})\/?$/.exec(url.pathname)?.[1] ?? null,
    query: { p: /^[A-Za-z0-9_.~-]{1,128}$/ },
  },
  youtube: {
    hosts: ['www.youtube.com', 'youtube.com', 'www.youtube-nocookie.com', 'youtube-nocookie.com'],
    id: (url) => /^\/embed\/([A-Za-z0-9_-]{1,64})$/.exec(url.pathname)?.[1] ?? null,
    query: {
      playsinline: DIGITS,
      rel: DIGITS,
      enablejsapi: DIGITS,
      autoplay: DIGITS,
      start: /^\d{1,6}$/,
      // The page that hosts the player: an origin, nothing more.
      origin: /^[a-z][a-z0-9+.-]*:\/\/[A-Za-z0-9.-]+(?::\d{1,5})?$/,
    },
  },
};

export const isProvider = (v: unknown): v is Provider => typeof v === 'string' && Object.hasOwn(SHAPES, v);

/** Blanks, control characters and backslashes, which the URL parser drops or turns into slashes. */
const unsafeChar = (c: string) => c <= ' ' || c === '\x7f' || c === '\\' || /\s/.test(c);

export type EmbedCheck = { ok: true; key: string } | { ok: false; detail: string };

/**
 * Whether `src` is the given provider's embedded player, and if so the video's identity
 * (`provider:id`), the same for every address form of one video.
 */
export function checkEmbed(provider: unknown, src: unknown): EmbedCheck {
  if (!isProvider(provider)) return { ok: false, detail: BAD_PROVIDER };
  const bad = { ok: false, detail: BAD_SRC } as const;
  // The URL parser quietly drops tabs and line breaks; an address that needs that is not one we take.
  if (typeof src !== 'string' || src.length > SRC_MAX || [...src].some(unsafeChar)) return bad;
  let url: URL;
  try {
    url = new URL(src);
  } catch {
    return bad;
  }
  const shape = SHAPES[provider];
  if (url.protocol !== 'https:' || url.username || url.password || url.port || url.hash) return bad;
  if (!src.toLowerCase().startsWith(`https://${url.hostname}/`) || !shape.hosts.includes(url.hostname))
    return bad;
  const id = shape.id(url);
  if (id === null) return bad;
  const seen = new Set<string>();
  for (const [key, value] of url.searchParams) {
    const pattern = Object.hasOwn(shape.query, key) ? shape.query[key] : undefined;
    if (!pattern || seen.has(key) || !pattern.test(value)) return bad;
    seen.add(key);
  }
  return { ok: true, key: `${provider}:${id}` };
}

export const EMBED_CLIPS = ['clip-120s.webm', 'clip-120s.mp4'] as const;

/** The local clip a video plays as: fixed by its identity, so every client of a room sees the same one. */
export function clipFor(key: string): (typeof EMBED_CLIPS)[number] {
  return EMBED_CLIPS[createHash('sha256').update(key).digest()[0] % EMBED_CLIPS.length];
}

/** `provider` and `src`, each exactly once and nothing else, from the raw query string. */
export function readEmbedQuery(rawUrl: string): { provider: string; src: string } | null {
  const at = rawUrl.indexOf('?');
  if (at < 0) return null;
  const params = new URLSearchParams(rawUrl.slice(at + 1));
  const keys = [...params.keys()];
  if (keys.length !== 2 || params.getAll('provider').length !== 1 || params.getAll('src').length !== 1)
    return null;
  return { provider: params.get('provider')!, src: params.get('src')! };
}
