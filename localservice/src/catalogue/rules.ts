import { TITLES, type CatalogueTitle, type MediaType } from './titles.ts';

// Pure decisions of the catalogue: how a search matches, how a room's video title is matched to a film,
// and which picture a name under the image proxy stands for.

export const SEARCH_LIMIT_DEFAULT = 20;
export const SEARCH_LIMIT_MAX = 50;

/** Case and ё folded, so "зеленый" finds "Зелёный" and the other way round. */
export function fold(text: string): string {
  return text.normalize('NFC').toLowerCase().replace(/ё/g, 'е').replace(/\s+/g, ' ').trim();
}

/** Titles whose Russian or original title holds the query; whole and leading matches first, then the best rated. */
export function searchTitles(
  query: string,
  limit: number,
  titles: readonly CatalogueTitle[] = TITLES,
): CatalogueTitle[] {
  const q = fold(query);
  if (!q) return [];
  const rank = (t: CatalogueTitle): number => {
    const names = [t.title, t.original_title].filter((n): n is string => !!n).map(fold);
    if (names.some((n) => n === q)) return 0;
    if (names.some((n) => n.startsWith(q))) return 1;
    return names.some((n) => n.includes(q)) ? 2 : -1;
  };
  return titles
    .map((t) => ({ t, r: rank(t) }))
    .filter((x) => x.r >= 0)
    .sort(
      (a, b) => a.r - b.r || b.t.vote_average - a.t.vote_average || a.t.title.localeCompare(b.t.title, 'ru'),
    )
    .slice(0, limit)
    .map((x) => x.t);
}

export interface VideoMatch {
  title: CatalogueTitle;
  season_number: number | null;
  episode_number: number | null;
}

const WORD = /[\p{L}\p{N}]/u;

/** Whether `name` stands in `text` as whole words. */
function holds(text: string, name: string): boolean {
  for (let at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
    const before = at === 0 ? '' : text[at - 1];
    const after = text[at + name.length] ?? '';
    if (!WORD.test(before) && !WORD.test(after)) return true;
  }
  return false;
}

function episodeOf(text: string): { season: number | null; episode: number | null } {
  const se = /\bs(\d{1,2})\s*e(\d{1,3})\b/i.exec(text);
  if (se) return { season: Number(se[1]), episode: Number(se[2]) };
  const season = /(\d{1,2})\s*(?:-?й\s*)?сезон|сезон\s*(\d{1,2})/.exec(text);
  const episode = /(\d{1,3})\s*(?:-?я\s*)?серия|серия\s*(\d{1,3})/.exec(text);
  const n = (m: RegExpExecArray | null) => (m ? Number(m[1] ?? m[2]) : null);
  return { season: n(season), episode: n(episode) };
}

/**
 * The film a video's title names: the longest catalogue title found in it as whole words, the year in
 * the video's title (when it has one) agreeing; a title that names a season or an episode prefers series.
 */
export function matchVideoTitle(
  videoTitle: string | null,
  titles: readonly CatalogueTitle[] = TITLES,
): VideoMatch | null {
  const text = fold(videoTitle ?? '');
  if (!text) return null;
  const years = [...text.matchAll(/(?<!\d)(19\d\d|20\d\d)(?!\d)/g)].map((m) => Number(m[1]));
  const { season, episode } = episodeOf(text);
  const wantSeries = season !== null || episode !== null;
  let best: { t: CatalogueTitle; length: number; fits: boolean } | null = null;
  for (const t of titles) {
    const names = [t.title, t.original_title].filter((n): n is string => !!n).map(fold);
    const length = Math.max(0, ...names.filter((n) => holds(text, n)).map((n) => n.length));
    if (length === 0) continue;
    if (years.length > 0 && t.release_year !== null && !years.includes(t.release_year)) continue;
    const fits = wantSeries === (t.media_type === 'series');
    if (!best || (fits && !best.fits) || (fits === best.fits && length > best.length))
      best = { t, length, fits };
  }
  if (!best) return null;
  const series = best.t.media_type === 'series';
  return {
    title: best.t,
    season_number: series ? season : null,
    episode_number: series ? episode : null,
  };
}

export const IMAGE_SIZES = { w185: 185, w300: 300, w500: 500 } as const;
export type ImageSize = keyof typeof IMAGE_SIZES;

export type PictureRef =
  | { kind: 'poster' | 'backdrop'; media_type: MediaType; tmdb_id: number }
  | { kind: 'photo'; person_id: number };

export const posterPath = (t: { media_type: MediaType; tmdb_id: number }) =>
  `/poster-${t.media_type}-${t.tmdb_id}.png`;
export const backdropPath = (t: { media_type: MediaType; tmdb_id: number }) =>
  `/backdrop-${t.media_type}-${t.tmdb_id}.png`;
export const photoPath = (personId: number) => `/photo-${personId}.png`;

/** The picture a file name under the image proxy names; null for anything we did not hand out. */
export function pictureOf(name: string): PictureRef | null {
  const title = /^(poster|backdrop)-(movie|series)-([1-9]\d{0,6})\.png$/.exec(name);
  if (title) {
    return {
      kind: title[1] as 'poster' | 'backdrop',
      media_type: title[2] as MediaType,
      tmdb_id: Number(title[3]),
    };
  }
  const photo = /^photo-([1-9]\d{0,6})\.png$/.exec(name);
  return photo ? { kind: 'photo', person_id: Number(photo[1]) } : null;
}

/** A picture's file name in the cache, one per size. */
export const cacheName = (name: string, size: ImageSize) => `${size}-${name}`;
