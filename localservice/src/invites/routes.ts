import type { FastifyInstance } from 'fastify';
import { currentUser } from '../auth/guard.ts';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';

export const ROOM_CODE = /^[A-Za-z0-9_-]{3,16}$/;
export const MEETING_ID = /^[A-Za-z0-9]{12}$/;

const codeParam = {
  type: 'object',
  properties: { code: { type: 'string', maxLength: 64 } },
} as const;

interface RoomRow {
  code: string;
  name: string;
  is_locked: number;
  media_title: string | null;
  thumbnail_url: string | null;
  host_name: string | null;
  participants: number;
}

function roomCode(raw: string): string {
  if (!ROOM_CODE.test(raw)) throw badRequest('Код комнаты — от 3 до 16 латинских букв, цифр, «_» или «-».');
  return raw.toUpperCase();
}

export function registerInvites(app: FastifyInstance, ctx: AppContext): void {
  // Shown on the sign-in screen, so it works without an account.
  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/invite-preview',
    { config: { auth: 'optional' }, schema: { params: codeParam } },
    async (req) => {
      const room = ctx.db
        .prepare(
          `SELECT r.code, r.name, r.is_locked, r.media_title, r.thumbnail_url, h.name AS host_name,
                  (SELECT COUNT(*) FROM room_participants p WHERE p.room_code = r.code) AS participants
           FROM rooms r LEFT JOIN users h ON h.id = r.host_id WHERE r.code = ?`,
        )
        .get(roomCode(req.params.code)) as RoomRow | undefined;
      if (!room) throw notFound('Комната не найдена.');
      // A locked room tells strangers nothing about itself.
      if (room.is_locked) {
        return {
          is_locked: true,
          thumbnail_url: null,
          media_title: null,
          room_name: null,
          host_name: null,
          participants_count: 0,
        };
      }
      return {
        is_locked: false,
        thumbnail_url: room.thumbnail_url,
        media_title: room.media_title,
        room_name: room.name,
        host_name: room.host_name,
        participants_count: room.participants,
      };
    },
  );

  app.post<{ Params: { id: string } }>(
    '/zeyo-api/meet/:id/enter',
    { schema: { params: { type: 'object', properties: { id: { type: 'string', maxLength: 64 } } } } },
    async (req) => {
      currentUser(req);
      if (!MEETING_ID.test(req.params.id))
        throw badRequest('Ссылка-встреча должна состоять из 12 латинских букв или цифр.');
      const row = ctx.db
        .prepare('SELECT room_code FROM meetings WHERE id = ? AND (expires_at IS NULL OR expires_at > ?)')
        .get(req.params.id, ctx.now().toISOString()) as { room_code: string } | undefined;
      if (!row) throw notFound('Ссылка-встреча недоступна.');
      return { room_code: row.room_code };
    },
  );

  app.post<{ Body: { room_code: string } }>(
    '/zeyo-api/events/invite-join',
    {
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['room_code'],
          properties: { room_code: { type: 'string', maxLength: 64 } },
        },
      },
    },
    async (req, reply) => {
      const user = currentUser(req);
      const code = roomCode(req.body.room_code);
      if (!ctx.db.prepare('SELECT 1 FROM rooms WHERE code = ?').get(code))
        throw notFound('Комната не найдена.');
      ctx.db
        .prepare('INSERT INTO invite_joins (user_id, room_code, created_at) VALUES (?, ?, ?)')
        .run(user.id, code, ctx.now().toISOString());
      return reply.code(204).send();
    },
  );
}
