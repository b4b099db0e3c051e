import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../context.ts';
import { badRequest, HttpError, notFound } from '../../http-errors.ts';
import { bodySchema, codeParams, pathParams } from '../../validators.ts';
import {
  addQueueItem,
  bindFilm,
  currentItem,
  eventApplied,
  playbackJson,
  playbackState,
  queueItem,
  queueJson,
  queueRows,
  recordDuration,
  removeQueueItem,
  savePlayback,
  setQueueOrder,
  switchMedia,
} from './store.ts';
import {
  detectSourceType,
  judgePlaybackChange,
  mayChangeVideo,
  nextItem,
  parseWebLink,
  PLAYLIST_RIGHT,
  reorder,
  SOURCE_TYPES,
  type SourceType,
} from './rules.ts';
import { host, insider, pictureLink, type RoomCaller } from '../room/index.ts';
import type { RoomServices } from '../services.ts';
import { judgeWatch, summarise } from '../watch/index.ts';

// What the room watches: its playback, its playlist, the lengths of its videos and the film bound to
// the current one.

export const QUEUE_MAX = 100;

interface PlaybackBody {
  is_playing: boolean;
  position_seconds: number;
  op: 'play' | 'pause' | 'seek';
  base_seq: number;
  media_epoch: number;
  event_id?: string;
}

interface EnqueueBody {
  title: string;
  source_type: SourceType;
  source_value: string;
  thumbnail_url?: string | null;
}

const NO_SUCH_ITEM = 'Такого видео в плейлисте нет.';
const NO_SUCH_FILM = 'Такого фильма нет в каталоге.';

export function registerMedia(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;
  const { news, clock, watch: watches, roomFilm, films } = services;
  const nowMs = () => ctx.now().getTime();
  const queue = (code: string) => queueJson(db, code, ctx.origin);

  /** A caller who may change the playlist. */
  const editor = (req: { params: { code: string }; user: RoomCaller['user'] | null }) => {
    const c = insider(db, req);
    if (!mayChangeVideo(c.standing.owner, c.member?.can_change_video === 1)) {
      throw new HttpError(403, PLAYLIST_RIGHT);
    }
    return c;
  };

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/playback',
    { schema: { params: codeParams } },
    async (req) => {
      const { room } = insider(db, req);
      return playbackJson(playbackState(db, room.code, nowMs()), room, ctx.origin);
    },
  );

  app.post<{ Params: { code: string }; Body: PlaybackBody }>(
    '/zeyo-api/rooms/:code/playback',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            is_playing: { type: 'boolean' },
            position_seconds: { type: 'number', minimum: 0, maximum: 1e7 },
            op: { enum: ['play', 'pause', 'seek'] },
            base_seq: { type: 'integer', minimum: 0 },
            media_epoch: { type: 'integer', minimum: 0, default: 0 },
            event_id: { type: 'string', minLength: 1, maxLength: 64 },
          },
          ['is_playing', 'position_seconds', 'op', 'base_seq'],
        ),
      },
    },
    async (req) => {
      const { room, member, standing } = insider(db, req);
      const body = req.body;
      const at = nowMs();
      const current = playbackState(db, room.code, at);
      const eventId = body.event_id ?? null;
      const verdict = judgePlaybackChange(
        current,
        {
          is_playing: body.is_playing,
          position_ms: Math.round(body.position_seconds * 1000),
          base_seq: body.base_seq,
          media_epoch: body.media_epoch,
          applied_before: eventId !== null && eventApplied(db, room.code, eventId),
        },
        { owner: standing.owner, can_seek: member?.can_seek === 1, can_pause: member?.can_pause === 1 },
        at,
        currentItem(db, room.code)?.duration_ms ?? null,
      );
      if (verdict.kind === 'repeat') return playbackJson(current, room, ctx.origin);
      if (verdict.kind === 'refuse') throw new HttpError(verdict.status, verdict.detail);
      savePlayback(db, room.code, verdict, eventId);
      clock.plan(room.code);
      return news.state(room.code);
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/queue',
    { schema: { params: codeParams } },
    async (req) => queue(insider(db, req).room.code),
  );

  app.post<{ Params: { code: string }; Body: EnqueueBody }>(
    '/zeyo-api/rooms/:code/queue',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            title: { type: 'string', maxLength: 300 },
            source_type: { enum: SOURCE_TYPES },
            source_value: { type: 'string', maxLength: 4096 },
            thumbnail_url: { type: ['string', 'null'], maxLength: 4096 },
          },
          ['title', 'source_type', 'source_value'],
        ),
      },
    },
    async (req) => {
      const { room } = editor(req);
      const link = parseWebLink(req.body.source_value);
      if (!link) throw badRequest('Нужна ссылка вида https://…');
      const thumbnail = pictureLink(req.body.thumbnail_url);
      if (queueRows(db, room.code).length >= QUEUE_MAX) {
        throw new HttpError(409, `В плейлисте уже ${QUEUE_MAX} видео — уберите что-нибудь.`);
      }
      const id = addQueueItem(db, room.code, {
        title: req.body.title.trim(),
        // As for a new room, the service decides what the link is.
        source_type: detectSourceType(link),
        source_value: link.href,
        thumbnail_url: thumbnail,
      });
      if (currentItem(db, room.code) === null) {
        // A room without a video gets this one at once.
        switchMedia(db, room.code, id, false, nowMs());
        news.mediaSwitched(room.code);
      } else {
        news.queue(room.code);
        // A room that stopped at the end of its last video goes on with this one.
        clock.plan(room.code);
      }
      return queue(room.code);
    },
  );

  app.delete<{ Params: { code: string; item: string } }>(
    '/zeyo-api/rooms/:code/queue/:item',
    { schema: { params: pathParams({ code: 64, item: 64 }) } },
    async (req) => {
      const { room } = editor(req);
      const item = queueItem(db, room.code, req.params.item);
      if (!item) throw notFound(NO_SUCH_ITEM);
      if (item.is_current === 1) {
        // Taking away what plays now moves the room on to what comes next, in the same play state.
        const next = nextItem(
          queueRows(db, room.code).map((r) => ({ ...r, is_current: r.is_current === 1 })),
        );
        const playing = playbackState(db, room.code, nowMs()).is_playing;
        removeQueueItem(db, room.code, item.id);
        switchMedia(db, room.code, next?.id ?? null, playing, nowMs());
        news.mediaSwitched(room.code);
        clock.plan(room.code);
      } else {
        removeQueueItem(db, room.code, item.id);
        news.queue(room.code);
      }
      return queue(room.code);
    },
  );

  app.post<{ Params: { code: string }; Body: { item_id: string; target_position: number } }>(
    '/zeyo-api/rooms/:code/queue/reorder',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            item_id: { type: 'string', minLength: 1, maxLength: 64 },
            target_position: { type: 'integer', minimum: 0, maximum: 100000 },
          },
          ['item_id', 'target_position'],
        ),
      },
    },
    async (req) => {
      const { room } = editor(req);
      const items = queueRows(db, room.code).map((r) => ({ id: r.id, is_current: r.is_current === 1 }));
      const order = reorder(items, req.body.item_id, req.body.target_position);
      if (!order.ok && order.reason === 'missing') throw notFound(NO_SUCH_ITEM);
      if (!order.ok) throw new HttpError(409, 'Видео, которое идёт сейчас, не переставить.');
      setQueueOrder(db, room.code, order.ids);
      news.queue(room.code);
      return queue(room.code);
    },
  );

  app.post<{ Params: { code: string; media: string }; Body: { duration_seconds: number } }>(
    '/zeyo-api/rooms/:code/media/:media/duration',
    {
      schema: {
        params: pathParams({ code: 64, media: 64 }),
        body: bodySchema({ duration_seconds: { type: 'number', minimum: 1, maximum: 86400 } }, [
          'duration_seconds',
        ]),
      },
    },
    async (req, reply) => {
      const { room } = insider(db, req);
      const item = queueItem(db, room.code, req.params.media);
      if (!item) throw notFound('Такого видео в комнате нет.');
      recordDuration(db, room.code, item.id, Math.round(req.body.duration_seconds * 1000));
      if (item.is_current === 1) clock.plan(room.code);
      return reply.code(204).send();
    },
  );

  // Whether to ask the caller, as they leave, if they watched the film of the current video: judged by
  // what their own sockets saw of it.
  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/watch-verdict',
    { schema: { params: codeParams } },
    async (req) => {
      const { room, user } = insider(db, req);
      const film = roomFilm(room.code).film;
      const media = currentItem(db, room.code);
      const none = { verdict: 'none', film: null, completion: null, largest_gap_seconds: null };
      if (!film || !media) return none;
      const shown = { id: film.id, title: film.title, poster_url: film.poster_url };
      const forced = watches.forcedVerdict(room.code, user.id);
      if (forced) return { ...forced, film: shown };
      const seen = summarise(watches.spans(room.code, user.id, media.id), media.duration_ms);
      return {
        verdict: judgeWatch(seen),
        film: shown,
        completion: seen.completion === null ? null : Math.round(seen.completion * 1000) / 1000,
        largest_gap_seconds: seen.completion === null ? null : Math.round(seen.largestGapMs / 1000),
      };
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/current-film',
    { schema: { params: codeParams } },
    async (req) => roomFilm(insider(db, req).room.code),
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
      const chosen = req.body.film_id === null ? null : films.filmId(req.body.film_id);
      if (req.body.film_id !== null && chosen === null) throw notFound(NO_SUCH_FILM);
      bindFilm(db, room.code, media.id, chosen, user.id, ctx.now());
      news.film(room.code);
      return roomFilm(room.code);
    },
  );
}
