import type { AppContext } from '../context.ts';
import { currentItem, filmBinding, type QueueRow } from '../rooms/index.ts';
import { matchVideoTitle } from './rules.ts';
import { matchRow, noteAsked, registerFilm, saveMatch, type MatchRow } from './store.ts';

// The service matches a room's video to a catalogue film by its title, a while after it is first
// asked about (as the real one looks it up elsewhere), so a client asks again until it knows.

export const MATCH_DELAY_MS = 4000;

export interface Matcher {
  /** Where the matching of this video stands; starts it on the first question. */
  ask(code: string, media: QueueRow): MatchRow;
  setDelay(ms: number): void;
}

/** How the catalogue tells a room its film changed; the rooms provide it. */
export interface FilmNews {
  film(code: string): void;
}

export function makeFilmMatcher(ctx: AppContext, news: FilmNews): Matcher {
  const { db } = ctx;
  let delayMs = MATCH_DELAY_MS;

  const run = (code: string, media: QueueRow) => {
    const found = matchVideoTitle(media.title);
    const film = found ? registerFilm(db, found.title.media_type, found.title.tmdb_id, ctx.now()) : null;
    saveMatch(
      db,
      code,
      media.id,
      film && found
        ? {
            film_id: String(film.id),
            season_number: found.season_number,
            episode_number: found.episode_number,
          }
        : null,
    );
    return film !== null;
  };

  return {
    ask(code, media) {
      const now = ctx.now();
      if (noteAsked(db, code, media.id, now)) {
        const timer = setTimeout(() => {
          // The service may have closed, or the room gone, meanwhile.
          if (!db.open) return;
          const row = matchRow(db, code, media.id);
          if (!row || row.done) return;
          const matched = run(code, media);
          const still = currentItem(db, code);
          if (matched && still?.id === media.id && !filmBinding(db, code, media.id)) news.film(code);
        }, delayMs);
        timer.unref();
      }
      const row = matchRow(db, code, media.id)!;
      if (!row.done && now.getTime() - Date.parse(row.asked_at) >= delayMs) {
        run(code, media);
        return matchRow(db, code, media.id)!;
      }
      return row;
    },
    setDelay(ms) {
      delayMs = ms;
    },
  };
}
