import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { HttpError, notFound } from '../http-errors.ts';
import { bindFilm, currentItem, filmBinding, host, insider } from '../rooms/index.ts';
import { bodySchema, codeParams } from '../validators.ts';
import type { FilmNews, Matcher } from './matching.ts';
import { filmJson } from './records.ts';
import { NO_SUCH_FILM } from './routes.ts';
import { filmById } from './store.ts';
import { findTitle } from './titles.ts';

// The film a room's current video is: the one its host chose, else the one the service matched by
// the video's title once it has had the time to.

/** The film a room's current video is, as clients read it (also for the watch question). */
export type RoomFilm = ReturnType<typeof makeRoomFilm>;

export function makeRoomFilm(ctx: AppContext, matcher: Matcher) {
  const { db } = ctx;

  const film = (id: string | null) => {
    const row = id === null ? null : filmById(db, id);
    const title = row ? findTitle(row.media_type, row.tmdb_id) : null;
    return row && title ? filmJson(title, row.id) : null;
  };

  const currentFilm = (code: string) => {
    const media = currentItem(db, code);
    const none = {
      film: null,
      match_source: null,
      media_id: media?.id ?? null,
      season_number: null,
      episode_number: null,
    };
    if (!media) return none;
    const binding = filmBinding(db, code, media.id);
    // A person's choice is final, "not a film" included.
    if (binding) return { ...none, film: film(binding.film_id), match_source: 'manual' };
    const match = matcher.ask(code, media);
    if (!match.done || match.film_id === null) return none;
    return {
      ...none,
      film: film(match.film_id),
      match_source: 'title',
      season_number: match.season_number,
      episode_number: match.episode_number,
    };
  };
  return currentFilm;
}

/** What the room film routes are handed: the rooms' announcements and the film of a room. */
export interface RoomFilmServices {
  news: FilmNews;
  roomFilm: RoomFilm;
}

export function registerRoomFilm(app: FastifyInstance, ctx: AppContext, services: RoomFilmServices): void {
  const { db } = ctx;
  const { news, roomFilm: currentFilm } = services;

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/current-film',
    { schema: { params: codeParams } },
    async (req) => currentFilm(insider(db, req).room.code),
  );

  app.put<{ Params: { code: string }; Body: { film_id: string | number | null } }>(
    '/zeyo-api/rooms/:code/current-film',
    {
      schema: {
        params: codeParams,
        body: bodySchema({ film_id: { type: ['string', 'integer', 'null'], maxLength: 64 } }, ['film_id']),
      },
    },
    async (req) => {
      const { user, room } = host(db, req, 'Фильм выбирает только ведущий.');
      const media = currentItem(db, room.code);
      if (!media) throw new HttpError(409, 'В комнате сейчас нет видео.');
      const chosen = req.body.film_id === null ? null : filmById(db, req.body.film_id);
      if (req.body.film_id !== null && !chosen) throw notFound(NO_SUCH_FILM);
      bindFilm(db, room.code, media.id, chosen ? String(chosen.id) : null, user.id, ctx.now());
      news.film(room.code);
      return currentFilm(room.code);
    },
  );
}
