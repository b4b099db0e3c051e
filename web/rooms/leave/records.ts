// The service's verdict on what was watched, as it sends it, checked before use.
import { idOf, isObj, numOf, textOf } from '../types';

export interface WatchVerdict {
  verdict: string;
  film: { id: string; title: string; poster_url: string | null } | null;
  completion: number | null;
  largest_gap_seconds: number | null;
}

export function parseWatchVerdict(v: unknown): WatchVerdict | null {
  if (!isObj(v)) return null;
  const filmId = isObj(v.film) ? idOf(v.film.id) : null;
  return {
    verdict: textOf(v.verdict) ?? '',
    film:
      isObj(v.film) && filmId
        ? { id: filmId, title: textOf(v.film.title) ?? '', poster_url: textOf(v.film.poster_url) }
        : null,
    completion: numOf(v.completion),
    largest_gap_seconds: numOf(v.largest_gap_seconds),
  };
}
