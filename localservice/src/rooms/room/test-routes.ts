import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../context.ts';
import { sleep } from '../../fault-board.ts';
import { badRequest, notFound } from '../../http-errors.ts';
import { getUser } from '../../users/index.ts';
import { bodySchema, codeParams, ROOM_CODE, roomCode, userIdField } from '../../validators.ts';
import type { RoomServices } from '../services.ts';
import {
  playbackJson,
  playbackState,
  replacePlaylist,
  setupItem,
  SOURCE_TYPES,
  type SourceType,
} from '../media/index.ts';
import { findRoom, getRoom, upsertRoom } from './store.ts';

// Rooms made to order for tests, the playlist moved on at will, and answers held back so that a
// test can make a broadcast overtake the answer to the call that caused it.

interface ItemBody {
  title?: string;
  source_value: string;
  source_type?: SourceType;
  thumbnail_url?: string;
}

interface RoomBody {
  code: string;
  name: string;
  host_id?: string;
  is_locked?: boolean;
  is_public?: boolean;
  description?: string;
  media_title?: string;
  thumbnail_url?: string;
  participant_ids?: string[];
  video?: ItemBody;
  queue?: ItemBody[];
}

const itemSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['source_value'],
  properties: {
    title: { type: 'string', maxLength: 300 },
    source_value: { type: 'string', maxLength: 2048 },
    source_type: { enum: SOURCE_TYPES },
    thumbnail_url: { type: 'string', maxLength: 2048 },
  },
} as const;

/** A test item: a web link, or a clip of our own media route by its path. */
function testItem(b: ItemBody) {
  const item = setupItem(b);
  if (!item) throw badRequest('source_value — ссылка http(s) или путь /zeyo-media/….');
  return item;
}

/** Holds back the answers of room calls whose path starts with an armed prefix, after their work is done. */
export function installAnswerDelays(app: FastifyInstance, _ctx: AppContext, services: RoomServices): void {
  app.addHook('onSend', async (req, _reply, payload) => {
    const list = services.heldAnswers;
    if (!list.length || req.url.startsWith('/zeyo-api/__test/')) return payload;
    const i = list.findIndex((h) => req.url.startsWith(h.prefix));
    if (i < 0) return payload;
    const h = list[i];
    if (h.left !== null && --h.left <= 0) list.splice(i, 1);
    await sleep(h.delayMs);
    return payload;
  });
}

export function registerRoomTestRoutes(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;

  app.post<{ Body: RoomBody }>(
    '/zeyo-api/__test/rooms',
    {
      schema: {
        body: bodySchema(
          {
            code: { type: 'string', maxLength: 16 },
            name: { type: 'string', minLength: 1, maxLength: 100 },
            host_id: userIdField,
            is_locked: { type: 'boolean' },
            is_public: { type: 'boolean' },
            description: { type: 'string', maxLength: 280 },
            media_title: { type: 'string', maxLength: 300 },
            thumbnail_url: { type: 'string', maxLength: 2048 },
            participant_ids: { type: 'array', maxItems: 100, items: userIdField },
            video: itemSchema,
            queue: { type: 'array', maxItems: 100, items: itemSchema },
          },
          ['code', 'name'],
        ),
      },
    },
    async (req) => {
      const b = req.body;
      if (!ROOM_CODE.test(b.code)) throw badRequest('Некорректный код комнаты.');
      for (const id of [b.host_id, ...(b.participant_ids ?? [])]) {
        if (id && !getUser(db, id)) throw notFound('Нет такого пользователя.');
      }
      const video = b.video ? testItem(b.video) : null;
      const queue = (b.queue ?? []).map(testItem);
      const code = b.code.toUpperCase();
      const existed = findRoom(db, code) !== null;
      db.transaction(() => {
        upsertRoom(
          db,
          {
            code,
            name: b.name,
            host_id: b.host_id ?? null,
            is_locked: b.is_locked ?? false,
            is_public: b.is_public ?? true,
            description: b.description ?? null,
            media_title: b.media_title ?? null,
            thumbnail_url: b.thumbnail_url ?? null,
            participant_ids: b.participant_ids ?? [],
          },
          ctx.now(),
        );
        if (!video && !b.queue) return;
        replacePlaylist(db, code, video, queue, existed, ctx.now().getTime());
      })();
      if (existed && (video || b.queue)) services.news.mediaSwitched(code);
      services.clock.plan(code);
      return { room_code: code };
    },
  );

  app.post<{ Params: { code: string } }>(
    '/zeyo-api/__test/rooms/:code/advance',
    { schema: { params: codeParams } },
    async (req) => {
      const code = getRoom(db, roomCode(req.params.code)).code;
      const result = services.clock.advance(code);
      const snapshot = playbackJson(
        playbackState(db, code, ctx.now().getTime()),
        getRoom(db, code),
        ctx.origin,
      );
      return { result, snapshot };
    },
  );

  app.post<{ Body: { path_prefix: string; delay_ms: number; count?: number } }>(
    '/zeyo-api/__test/rooms/answer-delay',
    {
      schema: {
        body: bodySchema(
          {
            path_prefix: { type: 'string', minLength: 1, maxLength: 512, pattern: '^rooms/' },
            delay_ms: { type: 'integer', minimum: 1, maximum: 60000 },
            count: { type: 'integer', minimum: 1, maximum: 1000 },
          },
          ['path_prefix', 'delay_ms'],
        ),
      },
    },
    async (req, reply) => {
      const b = req.body;
      services.heldAnswers.push({
        prefix: `/zeyo-api/${b.path_prefix}`,
        delayMs: b.delay_ms,
        left: b.count ?? null,
      });
      return reply.code(204).send();
    },
  );

  app.delete('/zeyo-api/__test/rooms/answer-delay', async (_req, reply) => {
    services.heldAnswers.length = 0;
    return reply.code(204).send();
  });
}
