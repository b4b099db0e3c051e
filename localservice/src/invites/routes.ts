import type { FastifyInstance } from 'fastify';
import { currentUser, getUser } from '../users/index.ts';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { getRoom, participantCount } from '../rooms/index.ts';
import { bodySchema, codeParams, MEETING_ID, pathParams, roomCode } from '../validators.ts';
import { meetingRoom, recordInviteJoin } from './store.ts';

// A locked room tells strangers nothing about itself.
const LOCKED_PREVIEW = {
  is_locked: true,
  thumbnail_url: null,
  media_title: null,
  room_name: null,
  host_name: null,
  participants_count: 0,
};

export function registerInvites(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  // Shown on the sign-in screen, so it works without an account.
  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/invite-preview',
    { config: { auth: 'optional' }, schema: { params: codeParams } },
    async (req) => {
      const room = getRoom(db, roomCode(req.params.code));
      if (room.is_locked) return LOCKED_PREVIEW;
      return {
        is_locked: false,
        thumbnail_url: room.thumbnail_url,
        media_title: room.media_title,
        room_name: room.name,
        host_name: room.host_id ? (getUser(db, room.host_id)?.name ?? null) : null,
        participants_count: participantCount(db, room.code),
      };
    },
  );

  app.post<{ Params: { id: string } }>(
    '/zeyo-api/meet/:id/enter',
    { schema: { params: pathParams({ id: 64 }) } },
    async (req) => {
      currentUser(req);
      if (!MEETING_ID.test(req.params.id)) {
        throw badRequest('Ссылка-встреча должна состоять из 12 латинских букв или цифр.');
      }
      const code = meetingRoom(db, req.params.id, ctx.now());
      if (!code) throw notFound('Ссылка-встреча недоступна.');
      return { room_code: code };
    },
  );

  app.post<{ Body: { room_code: string } }>(
    '/zeyo-api/events/invite-join',
    { schema: { body: bodySchema({ room_code: { type: 'string', maxLength: 64 } }, ['room_code']) } },
    async (req, reply) => {
      const user = currentUser(req);
      const room = getRoom(db, roomCode(req.body.room_code));
      recordInviteJoin(db, user.id, room.code, ctx.now());
      return reply.code(204).send();
    },
  );
}
