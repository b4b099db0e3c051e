// Test switches of invitations: meeting links to a given room.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest } from '../http-errors.ts';
import { getRoom } from '../rooms/index.ts';
import { bodySchema, MEETING_ID } from '../validators.ts';
import { saveMeeting } from './store.ts';

/** Meeting links to a given room. */
export function registerInviteTestRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.post<{ Body: { id: string; room_code: string } }>(
    '/zeyo-api/__test/meetings',
    {
      schema: {
        body: bodySchema(
          { id: { type: 'string', maxLength: 12 }, room_code: { type: 'string', maxLength: 16 } },
          ['id', 'room_code'],
        ),
      },
    },
    async (req) => {
      if (!MEETING_ID.test(req.body.id)) throw badRequest('Некорректный идентификатор встречи.');
      const room = getRoom(ctx.db, req.body.room_code.toUpperCase());
      saveMeeting(ctx.db, req.body.id, room.code, ctx.now());
      return { id: req.body.id, room_code: room.code };
    },
  );
}
