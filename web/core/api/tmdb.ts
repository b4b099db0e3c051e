import { apiBase } from '../config';

export type TmdbSize = 'w185' | 'w300' | 'w500';

const TMDB_IMAGE_PREFIX = 'https://image.tmdb.org/t/p/';

/** Catalogue pictures always go through the service's image proxy; other https addresses stay as they are. */
export function tmdbImageUrl(size: TmdbSize, path: string | null | undefined): string | null {
  let rest = (path ?? '').trim();
  if (!rest) return null;
  if (rest.startsWith('https://') && !rest.startsWith(TMDB_IMAGE_PREFIX)) return rest;
  if (rest.startsWith(TMDB_IMAGE_PREFIX)) rest = rest.slice(TMDB_IMAGE_PREFIX.length);
  rest = rest.replace(/^(w185|w300|w500|w780)\//, '').replace(/^\/+/, '');
  return `${apiBase()}tmdb/image/${size}/${rest}`;
}
