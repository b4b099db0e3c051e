// The catalogue calls the picker and the rating dialog make. Every answer is checked; an unreadable
// one fails like any other error.
import { apiRequest } from '../../core/api';
import { parseFilmRef, parseHits, parseRating, type FilmRef, type ProjectHit, type Rating } from './types';

export const SEARCH_LIMIT = 20;

export interface NewRating {
  film_id: string;
  score: number;
  review: string | null;
  is_spoiler: boolean;
}

export interface FilmPickerApi {
  searchProjects(text: string): Promise<ProjectHit[]>;
  /** Registers a catalogue entry as a film of the service (or finds the one it already is). */
  film(hit: ProjectHit): Promise<FilmRef>;
  rate(rating: NewRating): Promise<Rating>;
}

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

export const filmPickerApi: FilmPickerApi = {
  async searchProjects(text) {
    const q = encodeURIComponent(text);
    return checked(parseHits(await apiRequest('GET', `search?q=${q}&type=projects&limit=${SEARCH_LIMIT}`)));
  },
  async film(hit) {
    const body = {
      tmdb_id: hit.tmdb_id,
      title: hit.title,
      release_year: hit.release_year,
      poster_path: hit.poster_path,
      media_type: hit.media_type === 'series' ? 'series' : 'movie',
    };
    return checked(parseFilmRef(await apiRequest('POST', 'films', body)));
  },
  async rate(rating) {
    return checked(parseRating(await apiRequest('POST', 'ratings', rating)));
  },
};
