import { PERSONS, type CataloguePerson } from './persons.ts';
import { backdropPath, photoPath, posterPath } from './rules.ts';
import { TITLES, type CatalogueTitle } from './titles.ts';
import type { RatingRow } from './store.ts';

// What the catalogue's answers look like. Picture fields are bare paths: the client turns them into
// image-proxy addresses at the size it needs.

export function filmJson(t: CatalogueTitle, filmId: number) {
  return {
    id: String(filmId),
    title: t.title,
    release_year: t.release_year,
    poster_url: posterPath(t),
    media_type: t.media_type,
    genres: t.genres,
    overview: t.overview,
  };
}

export function hitJson(t: CatalogueTitle, filmId: number | undefined) {
  return {
    tmdb_id: t.tmdb_id,
    ...(filmId === undefined ? {} : { film_id: String(filmId) }),
    title: t.title,
    original_title: t.original_title,
    release_year: t.release_year,
    poster_url: posterPath(t),
    poster_path: posterPath(t),
    media_type: t.media_type,
    kind: t.kind,
    vote_average: t.vote_average,
  };
}

export function detailsJson(t: CatalogueTitle) {
  return {
    title: t.title,
    original_title: t.original_title,
    release_year: t.release_year,
    kind: t.kind,
    media_type: t.media_type,
    runtime_minutes: t.runtime_minutes,
    seasons_count: t.seasons_count,
    episodes_count: t.episodes_count,
    genres: t.genres,
    ratings: t.ratings,
    countries: t.countries,
    status: t.status,
    overview: t.overview,
    tagline: t.tagline,
    backdrop_path: backdropPath(t),
  };
}

const personOf = (id: number | null): CataloguePerson | null => PERSONS.find((p) => p.id === id) ?? null;

export function creditsJson(t: CatalogueTitle) {
  return {
    cast: t.cast.map((c) => {
      const person = personOf(c.person_id);
      return {
        person_id: person ? person.id : null,
        name: person?.name ?? c.name ?? '',
        character: c.character,
        profile_url: person ? photoPath(person.id) : null,
      };
    }),
  };
}

export function personJson(p: CataloguePerson, titles: readonly CatalogueTitle[] = TITLES) {
  const credits = titles.flatMap((t) => {
    const roles = t.cast.filter((c) => c.person_id === p.id).map((c) => c.character);
    if (roles.length === 0 && !t.crew.includes(p.id)) return [];
    return [
      {
        tmdb_id: t.tmdb_id,
        media_type: t.media_type,
        title: t.title,
        release_year: t.release_year,
        character: roles.length > 0 ? roles.join(', ') : null,
        poster_path: posterPath(t),
      },
    ];
  });
  return {
    id: p.id,
    name: p.name,
    profile_path: photoPath(p.id),
    biography: p.biography,
    known_for: p.known_for,
    credits: credits.sort((a, b) => (b.release_year ?? 0) - (a.release_year ?? 0)),
  };
}

export function ratingJson(row: RatingRow, film: ReturnType<typeof filmJson>) {
  return {
    id: String(row.id),
    film: { id: film.id, title: film.title, release_year: film.release_year, poster_url: film.poster_url },
    score: row.score,
    review: row.review,
    is_spoiler: row.is_spoiler === 1,
    created_at: row.created_at,
  };
}
