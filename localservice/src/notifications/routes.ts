// The notification list, paged from the newest, with its unread count, and marking it all read.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest } from '../http-errors.ts';
import { decodeCursor, encodeCursor, instant } from '../paging.ts';
import { currentUser, userSummary } from '../users/index.ts';
import { listNotifications, readAll, unreadCount } from './store.ts';

interface ListQuery {
  limit: number;
  before?: string;
  cursor?: string;
  exclude_follow: boolean;
  moderation: boolean;
}

const BAD_PAGE = 'Некорректная граница страницы.';

export function registerNotifications(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.get<{ Querystring: ListQuery }>(
    '/zeyo-api/notifications',
    {
      schema: {
        querystring: {
          type: 'object',
          properties: {
            limit: { type: 'integer', minimum: 1, maximum: 50, default: 30 },
            before: { type: 'string', maxLength: 64 },
            cursor: { type: 'string', maxLength: 128 },
            exclude_follow: { type: 'boolean', default: false },
            moderation: { type: 'boolean', default: false },
          },
        },
      },
    },
    async (req) => {
      const me = currentUser(req);
      const q = req.query;
      // `before` is a time compared as an instant; a cursor is one this service gave out.
      const before =
        q.cursor !== undefined ? decodeCursor(q.cursor) : q.before !== undefined ? instant(q.before) : null;
      if ((q.cursor !== undefined || q.before !== undefined) && before === null) throw badRequest(BAD_PAGE);
      const without = [
        ...(q.exclude_follow ? ['follow'] : []),
        ...(q.moderation ? [] : ['report_new', 'report_resolved']),
      ];
      const page = listNotifications(db, me.id, { limit: q.limit, before, without });
      const last = page.rows.at(-1);
      return {
        items: page.rows.map((r) => ({
          id: r.id,
          type: r.type,
          actor: userSummary(
            { id: r.actor_id, name: r.actor_name, username: r.actor_username, avatar_id: r.actor_avatar_id },
            ctx.origin,
          ),
          target_type: r.target_type,
          target_id: r.target_id,
          preview_text: r.preview_text,
          is_read: r.is_read === 1,
          created_at: r.created_at,
        })),
        has_more: page.more,
        next_cursor: page.more && last ? encodeCursor(last.created_at) : null,
        unread_count: unreadCount(db, me.id, { without }),
      };
    },
  );

  app.post('/zeyo-api/notifications/read_all', async (req, reply) => {
    readAll(db, currentUser(req).id);
    return reply.code(204).send();
  });
}
