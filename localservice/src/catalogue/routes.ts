import type { FastifyInstance } from 'fastify';
import { currentUser } from '../users/index.ts';
import type { AppContext } from '../context.ts';
import type { SearchKinds } from '../search.ts';
import { HttpError, notFound } from '../http-errors.ts';
import { bodySchema, pathParams } from '../validators.ts';
import { pictureFile, warmPosters } from './pictures.ts';
import { PERSONS } from './persons.ts';
import { creditsJson, detailsJson, filmJson, hitJson, personJson, ratingJson } from './records.ts';
import {
  IMAGE_SIZES,
  pictureOf,
  searchTitles,
  SEARCH_LIMIT_DEFAULT,
  SEARCH_LIMIT_MAX,
  type ImageSize,
} from './rules.ts';
import { filmById, filmIdsByKey, registerFilm, saveRating, saveWatched, watchedMark } from './store.ts';
import { findTitle, titleKey, type MediaType } from './titles.ts';

// The film catalogue: search, films made of catalogue entries, their pages' data, ratings and the
// pictures behind the image proxy.

export const NO_SUCH_FILM = 'Такого фильма нет в каталоге.';
const REVIEW_MAX = 2000;

interface SearchQuery {
  q: string;
  type: string;
  limit: number;
}

interface FilmBody {
  tmdb_id: number;
  title?: string;
  release_year?: number | null;
  poster_path?: string | null;
  media_type?: MediaType;
}

interface RatingBody {
  film_id: string | number;
  score: number;
  review?: string | null;
  is_spoiler?: boolean;
}

const filmParams = pathParams({ id: 32 });

/** What the catalogue routes are handed: the search call's kinds, which films join. */
export interface CatalogueServices {
  search: SearchKinds;
}

export function registerCatalogue(app: FastifyInstance, ctx: AppContext, services: CatalogueServices): void {
  const { db } = ctx;
  services.search.add('projects', ({ q, limit }) => {
    const films = filmIdsByKey(db);
    return searchTitles(q, limit).map((t) => hitJson(t, films.get(titleKey(t.media_type, t.tmdb_id))));
  });
  // A demo run draws the small posters ahead, so the first search shows them at once; test runs draw
  // only what they ask for.
  if (!ctx.settings.testSecret) void warmPosters();

  /** The catalogue entry behind a film of the service. */
  const filmOrFail = (id: string | number) => {
    const row = filmById(db, id);
    const title = row ? findTitle(row.media_type, row.tmdb_id) : null;
    if (!row || !title) throw notFound(NO_SUCH_FILM);
    return { row, title };
  };

  app.get<{ Querystring: SearchQuery }>(
    '/zeyo-api/search',
    {
      schema: {
        querystring: {
          type: 'object',
          properties: {
            q: { type: 'string', maxLength: 200, default: '' },
            type: { type: 'string', pattern: '^[a-z_]{1,32}$', default: 'projects' },
            limit: { type: 'integer', minimum: 1, maximum: SEARCH_LIMIT_MAX, default: SEARCH_LIMIT_DEFAULT },
          },
        },
      },
    },
    // Each kind is answered by the feature that knows it; films are the catalogue's.
    async (req) =>
      services.search.run(req.query.type, { q: req.query.q, limit: req.query.limit, user: currentUser(req) }),
  );

  // The client names the entry; everything else about the film comes from the catalogue, so nobody
  // can rename a film for everyone by registering it first.
  app.post<{ Body: FilmBody }>(
    '/zeyo-api/films',
    {
      schema: {
        body: bodySchema(
          {
            tmdb_id: { type: 'integer', minimum: 1, maximum: 1e9 },
            title: { type: 'string', maxLength: 500 },
            release_year: { type: ['integer', 'null'] },
            poster_path: { type: ['string', 'null'], maxLength: 2048 },
            media_type: { enum: ['movie', 'series'], default: 'movie' },
          },
          ['tmdb_id'],
        ),
      },
    },
    async (req) => {
      const mediaType = req.body.media_type ?? 'movie';
      const title = findTitle(mediaType, req.body.tmdb_id);
      if (!title) throw notFound(NO_SUCH_FILM);
      const row = registerFilm(db, mediaType, title.tmdb_id, ctx.now());
      return filmJson(title, row.id);
    },
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-api/films/:id',
    { schema: { params: filmParams } },
    async (req) => {
      const { row, title } = filmOrFail(req.params.id);
      return filmJson(title, row.id);
    },
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-api/films/:id/details',
    { schema: { params: filmParams } },
    async (req) => detailsJson(filmOrFail(req.params.id).title),
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-api/films/:id/credits',
    { schema: { params: filmParams } },
    async (req) => creditsJson(filmOrFail(req.params.id).title),
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-api/tmdb/person/:id',
    { schema: { params: filmParams } },
    async (req) => {
      const person = PERSONS.find((p) => String(p.id) === req.params.id);
      if (!person) throw notFound('Такого человека нет в каталоге.');
      return personJson(person);
    },
  );

  app.post<{ Body: RatingBody }>(
    '/zeyo-api/ratings',
    {
      schema: {
        body: bodySchema(
          {
            film_id: { type: ['string', 'integer'], minLength: 1, maxLength: 32 },
            score: { type: 'integer', minimum: 1, maximum: 10 },
            review: { type: ['string', 'null'], maxLength: REVIEW_MAX * 2 },
            is_spoiler: { type: 'boolean', default: false },
          },
          ['film_id', 'score'],
        ),
      },
    },
    async (req) => {
      const user = currentUser(req);
      const { row: film, title } = filmOrFail(req.body.film_id);
      const review = req.body.review?.trim() || null;
      if (review !== null && [...review].length > REVIEW_MAX) {
        throw new HttpError(400, `Отзыв — до ${REVIEW_MAX} символов.`);
      }
      const saved = saveRating(
        db,
        {
          user_id: user.id,
          film_id: film.id,
          score: req.body.score,
          review,
          is_spoiler: req.body.is_spoiler ?? false,
        },
        ctx.now(),
      );
      return ratingJson(saved, filmJson(title, film.id));
    },
  );

  // A user's own answer whether they watched a film; the latest answer replaces an earlier one.
  app.post<{ Params: { id: string }; Body: { watched: boolean } }>(
    '/zeyo-api/films/:id/watched',
    { schema: { params: filmParams, body: bodySchema({ watched: { type: 'boolean' } }, ['watched']) } },
    async (req, reply) => {
      const user = currentUser(req);
      const { row: film } = filmOrFail(req.params.id);
      saveWatched(db, user.id, film.id, req.body.watched, ctx.now());
      return reply.code(204).send();
    },
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-api/films/:id/watched',
    { schema: { params: filmParams } },
    async (req) => {
      const user = currentUser(req);
      const { row: film } = filmOrFail(req.params.id);
      return { watched: watchedMark(db, user.id, film.id) };
    },
  );

  // Pictures are loaded by <img>, which sends no token; they are ours and public.
  app.get<{ Params: { size: string; name: string } }>(
    '/zeyo-api/tmdb/image/:size/:name',
    { config: { auth: 'none' }, schema: { params: pathParams({ size: 8, name: 64 }) } },
    async (req, reply) => {
      const size = req.params.size as ImageSize;
      const ref = Object.hasOwn(IMAGE_SIZES, size) ? pictureOf(req.params.name) : null;
      let png: Buffer | null = null;
      if (ref) {
        try {
          png = await pictureFile(ref, req.params.name, size);
        } catch {
          throw new HttpError(503, 'Картинку сейчас не нарисовать: нужен rsvg-convert (пакет librsvg2-bin).');
        }
      }
      if (!png) throw notFound('Такой картинки нет.');
      return reply
        .header('Content-Type', 'image/png')
        .header('Cache-Control', 'public, max-age=604800, immutable')
        .send(png);
    },
  );
}
