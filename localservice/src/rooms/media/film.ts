// The film a room's current video is: the one its host chose, else the one the catalogue matched.
import type { AppContext } from '../../context.ts';
import { currentItem, filmBinding, type QueueRow } from './store.ts';

/** A film as clients read it; the catalogue fills in the rest. */
export interface FilmRecord {
  id: string;
  title: string;
  poster_url: string | null;
}

/** What the rooms ask of the film catalogue; the catalogue provides it. */
export interface FilmCatalogue {
  /** A film of the service by its id, as clients read it; null when there is none. */
  film(id: string | number): FilmRecord | null;
  /** The id a film of the service is stored under; null when there is none by that id. */
  filmId(id: string | number): string | null;
  /** Where the catalogue's own matching of a room's video stands; it starts on the first question. */
  match(
    code: string,
    media: QueueRow,
  ): { done: boolean; film_id: string | null; season_number: number | null; episode_number: number | null };
}

/** The film of a room's current video, as clients read it (also for the watch question). */
export type RoomFilm = ReturnType<typeof makeRoomFilm>;

export function makeRoomFilm(ctx: AppContext, catalogue: FilmCatalogue) {
  const { db } = ctx;
  const film = (id: string | null) => (id === null ? null : catalogue.film(id));

  return (code: string) => {
    const media = currentItem(db, code);
    const none = {
      film: null as FilmRecord | null,
      match_source: null as string | null,
      media_id: media?.id ?? null,
      season_number: null as number | null,
      episode_number: null as number | null,
    };
    if (!media) return none;
    const binding = filmBinding(db, code, media.id);
    // A person's choice is final, "not a film" included.
    if (binding) return { ...none, film: film(binding.film_id), match_source: 'manual' };
    const match = catalogue.match(code, media);
    if (!match.done || match.film_id === null) return none;
    return {
      ...none,
      film: film(match.film_id),
      match_source: 'title',
      season_number: match.season_number,
      episode_number: match.episode_number,
    };
  };
}
