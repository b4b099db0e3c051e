import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { HttpError, notFound } from '../http-errors.ts';
import { roomNews } from '../rooms/announce.ts';
import { bindFilm, currentItem, filmBinding } from '../rooms/media-store.ts';
import { host, insider } from '../rooms/room-access.ts';
import { bodySchema, codeParams } from '../validators.ts';

// The film a room's current video is.

export function registerRoomFilm(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const news = roomNews(ctx);

  // No film catalogue here: a video is never matched to a film by itself. A person can still say
  // that it is not a film (null); binding a film needs a catalogue that knows it.
  const currentFilm = (code: string) => {
    const media = currentItem(db, code);
    const binding = media ? filmBinding(db, code, media.id) : null;
    return {
      film: null,
      match_source: binding ? 'manual' : null,
      media_id: media?.id ?? null,
      season_number: null,
      episode_number: null,
    };
  };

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
      if (req.body.film_id !== null) throw notFound('Такого фильма нет в каталоге.');
      bindFilm(db, room.code, media.id, null, user.id, ctx.now());
      news.film(room.code);
      return currentFilm(room.code);
    },
  );
}
