// The playlist's items and the room's film as the service sends them, checked before use, and what
// a new item is sent as.
import { idOf, isObj, numOf, sourceType, textOf, type SourceType } from '../types';

export interface QueueItem {
  id: string;
  position: number;
  is_current: boolean;
  media: { title: string; source_type: SourceType; source_value: string; thumbnail_url: string | null };
}

/** A video for the playlist. */
export interface NewQueueItem {
  title: string;
  source_type: SourceType;
  source_value: string;
  thumbnail_url: string | null;
}

export interface Film {
  id: string;
  title: string;
  poster_url: string | null;
  release_year: number | null;
}

export interface CurrentFilm {
  film: Film | null;
  match_source: string | null;
  media_id: string | null;
  season_number: number | null;
  episode_number: number | null;
}

export function parseQueueItem(v: unknown): QueueItem | null {
  if (!isObj(v)) return null;
  const qid = idOf(v.id);
  const position = numOf(v.position);
  if (!qid || position === null) return null;
  const m = isObj(v.media) ? v.media : {};
  return {
    id: qid,
    position,
    is_current: v.is_current === true,
    media: {
      title: textOf(m.title) ?? '',
      source_type: sourceType(m.source_type),
      source_value: textOf(m.source_value) ?? '',
      thumbnail_url: textOf(m.thumbnail_url),
    },
  };
}

export const byPosition = (items: QueueItem[]): QueueItem[] =>
  [...items].sort((a, b) => a.position - b.position);

export function parseCurrentFilm(v: unknown): CurrentFilm | null {
  if (!isObj(v)) return null;
  let film: Film | null = null;
  if (isObj(v.film) && idOf(v.film.id)) {
    film = {
      id: idOf(v.film.id)!,
      title: textOf(v.film.title) ?? '',
      poster_url: textOf(v.film.poster_url),
      release_year: numOf(v.film.release_year),
    };
  }
  return {
    film,
    match_source: textOf(v.match_source),
    media_id: idOf(v.media_id),
    season_number: numOf(v.season_number),
    episode_number: numOf(v.episode_number),
  };
}
