// The catalogue as the rooms ask it about films: a film by its id, and the matching of a room's video.
import type { AppContext } from '../context.ts';
import type { FilmCatalogue } from '../rooms/index.ts';
import type { Matcher } from './matching.ts';
import { filmJson } from './records.ts';
import { filmById } from './store.ts';
import { findTitle } from './titles.ts';

export function makeFilmCatalogue(ctx: AppContext, matcher: Matcher): FilmCatalogue {
  const { db } = ctx;
  return {
    film(id) {
      const row = filmById(db, id);
      const title = row ? findTitle(row.media_type, row.tmdb_id) : null;
      return row && title ? filmJson(title, row.id) : null;
    },
    filmId(id) {
      const row = filmById(db, id);
      return row ? String(row.id) : null;
    },
    match(code, media) {
      const row = matcher.ask(code, media);
      return { ...row, done: row.done === 1 };
    },
  };
}
