import { timingSafeEqual } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { revokeTokens } from '../auth/tokens.ts';
import type { AppContext } from '../context.ts';
import { HttpError, badRequest, notFound } from '../http-errors.ts';
import { MEETING_ID } from '../invites/routes.ts';
import { getUser, setBan } from '../users/store.ts';
import { normalisePrefix } from './faults.ts';

// Switches for end-to-end tests. Registered only when the run has a secret, and answered
// only to callers on this machine that present it.

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

export function guard(secret: string) {
  const expected = Buffer.from(secret);
  return async (req: FastifyRequest) => {
    if (!LOOPBACK.has(req.socket.remoteAddress ?? '')) throw new HttpError(403, 'Только с этого компьютера.');
    const given = Buffer.from(String(req.headers['x-zeyo-test-secret'] ?? ''));
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
      throw new HttpError(403, 'Неверный тестовый ключ.');
    }
  };
}

const userIdSchema = { type: 'string', minLength: 1, maxLength: 128 } as const;
const userOnlyBody = {
  type: 'object',
  additionalProperties: false,
  required: ['user_id'],
  properties: { user_id: userIdSchema },
} as const;

export function registerTestControl(app: FastifyInstance, ctx: AppContext): void {
  const base = {};
  const userOnly = { ...base, schema: { body: userOnlyBody } };
  const userOrFail = (id: string) => {
    if (!getUser(ctx.db, id)) throw notFound('Нет такого пользователя.');
  };

  app.post<{
    Body: {
      path_prefix?: string;
      status?: number;
      count?: number;
      delay_ms?: number;
      drop_sockets?: boolean;
    };
  }>(
    '/zeyo-api/__test/faults',
    {
      ...base,
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          properties: {
            path_prefix: { type: 'string', minLength: 1, maxLength: 512 },
            status: { type: 'integer', minimum: 400, maximum: 599 },
            count: { type: 'integer', minimum: 1, maximum: 1000000 },
            delay_ms: { type: 'integer', minimum: 0, maximum: 120000 },
            drop_sockets: { type: 'boolean' },
          },
        },
      },
    },
    async (req) => {
      const b = req.body;
      let dropped = 0;
      if (b.drop_sockets) dropped = ctx.sockets.dropAll();
      if (b.path_prefix !== undefined) {
        const delayMs = b.delay_ms ?? 0;
        // A delay alone slows the path down; otherwise it fails, with 503 unless told.
        const status = b.status ?? (delayMs > 0 ? null : 503);
        ctx.faults.add({
          prefix: normalisePrefix(b.path_prefix),
          status,
          remaining: b.count ?? null,
          delayMs,
        });
      } else if (!b.drop_sockets) {
        throw badRequest('Укажите path_prefix или drop_sockets.');
      }
      return { ok: true, dropped_sockets: dropped };
    },
  );

  app.delete('/zeyo-api/__test/faults', base, async (_req, reply) => {
    ctx.faults.clear();
    return reply.code(204).send();
  });

  app.post<{ Body: { user_id: string; until: string | null } }>(
    '/zeyo-api/__test/ban',
    {
      ...base,
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['user_id', 'until'],
          properties: { user_id: userIdSchema, until: { type: ['string', 'null'], maxLength: 64 } },
        },
      },
    },
    async (req, reply) => {
      const { user_id: id, until } = req.body;
      userOrFail(id);
      if (until !== null && Number.isNaN(Date.parse(until)))
        throw badRequest('until — время ISO 8601 или null.');
      setBan(ctx.db, id, until === null ? null : new Date(until).toISOString());
      return reply.code(204).send();
    },
  );

  app.post<{ Body: { user_id: string } }>('/zeyo-api/__test/unban', userOnly, async (req, reply) => {
    userOrFail(req.body.user_id);
    setBan(ctx.db, req.body.user_id, false);
    return reply.code(204).send();
  });

  app.post<{ Body: { user_id: string } }>('/zeyo-api/__test/revoke-tokens', userOnly, async (req) => {
    userOrFail(req.body.user_id);
    return { revoked: revokeTokens(ctx.db, req.body.user_id) };
  });

  // Meetings for invitation tests.
  app.post<{ Body: { id: string; room_code: string } }>(
    '/zeyo-api/__test/meetings',
    {
      ...base,
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['id', 'room_code'],
          properties: { id: { type: 'string', maxLength: 12 }, room_code: { type: 'string', maxLength: 16 } },
        },
      },
    },
    async (req) => {
      if (!MEETING_ID.test(req.body.id)) throw badRequest('Некорректный идентификатор встречи.');
      const code = req.body.room_code.toUpperCase();
      if (!ctx.db.prepare('SELECT 1 FROM rooms WHERE code = ?').get(code))
        throw notFound('Комната не найдена.');
      ctx.db
        .prepare(
          `INSERT INTO meetings (id, room_code, created_at) VALUES (?, ?, ?)
           ON CONFLICT(id) DO UPDATE SET room_code = excluded.room_code`,
        )
        .run(req.body.id, code, ctx.now().toISOString());
      return { id: req.body.id, room_code: code };
    },
  );
}
