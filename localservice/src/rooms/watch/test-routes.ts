import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../context.ts';
import { HttpError, notFound } from '../../http-errors.ts';
import { bodySchema, codeParams, roomCode, userIdField } from '../../validators.ts';
import { currentItem } from '../media/index.ts';
import { findRoom } from '../room/index.ts';
import type { RoomServices } from '../services.ts';

// What a user saw of a room's video, or the verdict they get on leaving, set by a test instead of
// minutes of real watching.

interface SeenBody {
  user_id: string;
  /** Seen stretches of the current video, in seconds. */
  spans: [number, number][];
}

interface VerdictBody {
  user_id: string;
  verdict: string | null;
  completion?: number | null;
  largest_gap_seconds?: number | null;
}

export function registerWatchTestRoutes(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const log = services.watch;
  const room = (raw: string) => {
    const code = roomCode(raw);
    if (!findRoom(ctx.db, code)) throw notFound('Такой комнаты нет.');
    return code;
  };

  app.post<{ Params: { code: string }; Body: SeenBody }>(
    '/zeyo-api/__test/rooms/:code/watch-seen',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            user_id: userIdField,
            spans: {
              type: 'array',
              maxItems: 1000,
              items: {
                type: 'array',
                minItems: 2,
                maxItems: 2,
                items: { type: 'number', minimum: 0, maximum: 1e6 },
              },
            },
          },
          ['user_id', 'spans'],
        ),
      },
    },
    async (req, reply) => {
      const code = room(req.params.code);
      const media = currentItem(ctx.db, code);
      if (!media) throw new HttpError(409, 'В комнате сейчас нет видео.');
      log.addSeen(
        code,
        req.body.user_id,
        media.id,
        req.body.spans.map(([a, b]) => [a * 1000, b * 1000]),
      );
      return reply.code(204).send();
    },
  );

  app.put<{ Params: { code: string }; Body: VerdictBody }>(
    '/zeyo-api/__test/rooms/:code/watch-verdict',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            user_id: userIdField,
            verdict: { type: ['string', 'null'], maxLength: 32 },
            completion: { type: ['number', 'null'], minimum: 0, maximum: 1 },
            largest_gap_seconds: { type: ['number', 'null'], minimum: 0, maximum: 1e6 },
          },
          ['user_id', 'verdict'],
        ),
      },
    },
    async (req, reply) => {
      const b = req.body;
      log.force(
        room(req.params.code),
        b.user_id,
        b.verdict === null
          ? null
          : {
              verdict: b.verdict,
              completion: b.completion ?? null,
              largest_gap_seconds: b.largest_gap_seconds ?? null,
            },
      );
      return reply.code(204).send();
    },
  );
}
