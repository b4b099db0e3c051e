// Test switches of evenings: an evening made to order.
import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest } from '../http-errors.ts';
import { getUser } from '../users/index.ts';
import { bodySchema, userIdField } from '../validators.ts';
import { insertEvening } from './store.ts';

interface EveningBody {
  user_id: string;
  room_name: string;
  room_code?: string;
  started_at?: string;
  watched_seconds?: number;
  companion_ids?: string[];
  titles?: string[];
}

/** An evening made to order, so a test need not watch for real. */
export function registerEveningTestRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.post<{ Body: EveningBody }>(
    '/zeyo-api/__test/evenings',
    {
      schema: {
        body: bodySchema(
          {
            user_id: userIdField,
            room_name: { type: 'string', minLength: 1, maxLength: 200 },
            room_code: { type: 'string', maxLength: 16 },
            started_at: { type: 'string', maxLength: 40 },
            watched_seconds: { type: 'integer', minimum: 0, maximum: 86400 },
            companion_ids: { type: 'array', items: userIdField, maxItems: 8 },
            titles: { type: 'array', items: { type: 'string', maxLength: 300 }, maxItems: 5 },
          },
          ['user_id', 'room_name'],
        ),
      },
    },
    async (req, reply) => {
      const b = req.body;
      if (!getUser(ctx.db, b.user_id)) throw badRequest('Нет такого пользователя.');
      const started = b.started_at ?? ctx.now().toISOString();
      if (Number.isNaN(Date.parse(started))) throw badRequest('started_at — не время.');
      const id = randomUUID();
      insertEvening(ctx.db, {
        id,
        user_id: b.user_id,
        room_code: b.room_code ?? 'TEST00',
        room_name: b.room_name,
        started_at: new Date(started).toISOString(),
        last_seen_at: new Date(started).toISOString(),
        watched_ms: (b.watched_seconds ?? 3600) * 1000,
        companions: JSON.stringify(b.companion_ids ?? []),
        titles: JSON.stringify(b.titles ?? []),
      });
      return reply.code(201).send({ id });
    },
  );
}
