import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { getUser } from '../users/store.ts';
import { bodySchema, ROOM_CODE, userIdField } from '../validators.ts';
import { upsertRoom } from './store.ts';

interface RoomBody {
  code: string;
  name: string;
  host_id?: string;
  is_locked?: boolean;
  media_title?: string;
  thumbnail_url?: string;
  participant_ids?: string[];
}

/** Rooms made to order for tests: a host, a lock and people already inside. */
export function registerRoomTestRoutes(app: FastifyInstance, ctx: AppContext): void {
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
            media_title: { type: 'string', maxLength: 300 },
            thumbnail_url: { type: 'string', maxLength: 2048 },
            participant_ids: { type: 'array', maxItems: 100, items: userIdField },
          },
          ['code', 'name'],
        ),
      },
    },
    async (req) => {
      const b = req.body;
      if (!ROOM_CODE.test(b.code)) throw badRequest('Некорректный код комнаты.');
      for (const id of [b.host_id, ...(b.participant_ids ?? [])]) {
        if (id && !getUser(ctx.db, id)) throw notFound('Нет такого пользователя.');
      }
      const code = b.code.toUpperCase();
      upsertRoom(
        ctx.db,
        {
          code,
          name: b.name,
          host_id: b.host_id ?? null,
          is_locked: b.is_locked ?? false,
          media_title: b.media_title ?? null,
          thumbnail_url: b.thumbnail_url ?? null,
          participant_ids: b.participant_ids ?? [],
        },
        ctx.now(),
      );
      return { room_code: code };
    },
  );
}
