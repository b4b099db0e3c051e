// Catalogue records as the service sends them, checked before they reach the screen: a record without
// what identifies it is dropped, the rest falls back to safe values. Picture fields stay as the service
// gives them (bare paths or addresses); screens pass them through tmdbImageUrl.

export type MediaType = 'movie' | 'series';

export interface ProjectHit {
  tmdb_id: number;
  /** Present when the service already has this entry as a film. */
  film_id: string | null;
  title: string;
  original_title: string | null;
  release_year: number | null;
  poster_url: string | null;
  poster_path: string | null;
  media_type: MediaType;
  kind: string | null;
  vote_average: number | null;
}

export interface FilmRef {
  id: string;
  title: string;
  release_year: number | null;
  poster_url: string | null;
}

export interface Rating {
  id: string;
  film: FilmRef;
  score: number;
  review: string | null;
  is_spoiler: boolean;
  created_at: string;
}

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);
const str = (v: unknown): string | null => (typeof v === 'string' && v.trim() ? v : null);
const finite = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const idOf = (v: unknown): string | null =>
  typeof v === 'string' && v.trim() ? v : typeof v === 'number' && Number.isSafeInteger(v) ? String(v) : null;
const year = (v: unknown): number | null => {
  const n = finite(v);
  return n !== null && Number.isInteger(n) && n >= 1800 && n <= 2200 ? n : null;
};

export function parseProjectHit(v: unknown): ProjectHit | null {
  if (!isObj(v)) return null;
  const tmdbId = finite(v.tmdb_id);
  const title = str(v.title)?.trim();
  if (tmdbId === null || !Number.isSafeInteger(tmdbId) || tmdbId <= 0 || !title) return null;
  return {
    tmdb_id: tmdbId,
    film_id: idOf(v.film_id),
    title,
    original_title: str(v.original_title),
    release_year: year(v.release_year),
    poster_url: str(v.poster_url),
    poster_path: str(v.poster_path),
    media_type: v.media_type === 'series' ? 'series' : 'movie',
    kind: str(v.kind),
    vote_average: finite(v.vote_average),
  };
}

export function parseFilmRef(v: unknown): FilmRef | null {
  if (!isObj(v)) return null;
  const id = idOf(v.id);
  if (!id) return null;
  return {
    id,
    title: str(v.title)?.trim() ?? '',
    release_year: year(v.release_year),
    poster_url: str(v.poster_url),
  };
}

export function parseRating(v: unknown): Rating | null {
  if (!isObj(v)) return null;
  const id = idOf(v.id);
  const film = parseFilmRef(v.film);
  const score = finite(v.score);
  if (!id || !film || score === null || !Number.isInteger(score) || score < 1 || score > 10) return null;
  return {
    id,
    film,
    score,
    review: str(v.review),
    is_spoiler: v.is_spoiler === true,
    created_at: str(v.created_at) ?? '',
  };
}

/** A list answer: anything but a list is unreadable (null); unreadable items are left out. */
export function parseHits(v: unknown): ProjectHit[] | null {
  if (!Array.isArray(v)) return null;
  return v.map(parseProjectHit).filter((h): h is ProjectHit => h !== null);
}
