// Blocking people and reporting what they post: one block list and one report call for every kind.
import type { FastifyInstance } from 'fastify';
import { ratingAuthor } from '../catalogue/index.ts';
import type { AppContext } from '../context.ts';
import { HttpError, notFound } from '../http-errors.ts';
import { findRoom } from '../rooms/index.ts';
import { currentUser, getUser, userSummary } from '../users/index.ts';
import { bodySchema, pathParams, userIdField } from '../validators.ts';
import {
  cleanReason,
  NO_SELF_BLOCK,
  NO_SUCH_USER,
  OWN_THING,
  REASON_MAX,
  REPORT_TARGETS,
  type ReportTarget,
} from './rules.ts';
import { block, blockedBy, fileReport, unblock } from './store.ts';

/** What the safety routes are handed: whom to tell that one person blocked another. */
export interface SafetyServices {
  /** A block ends whatever ties the two had (friendship, requests). */
  blockMade(userId: string, blockedId: string): void;
}

interface ReportBody {
  target_type: ReportTarget;
  target_id: string;
  reason?: string | null;
}

export function registerSafety(app: FastifyInstance, ctx: AppContext, services: SafetyServices): void {
  const { db } = ctx;

  app.get('/zeyo-api/users/me/blocks', async (req) =>
    blockedBy(db, currentUser(req).id).map((b) => ({
      user: userSummary(b, ctx.origin),
      created_at: b.created_at,
    })),
  );

  const blockTarget = (req: {
    params: { user: string };
    user: Parameters<typeof currentUser>[0]['user'];
  }) => {
    const me = currentUser(req);
    const other = req.params.user;
    if (other === me.id) throw new HttpError(403, NO_SELF_BLOCK);
    if (!getUser(db, other)) throw notFound(NO_SUCH_USER);
    return { me, other };
  };

  app.post<{ Params: { user: string } }>(
    '/zeyo-api/users/:user/block',
    { schema: { params: pathParams({ user: 128 }) } },
    async (req, reply) => {
      const { me, other } = blockTarget(req);
      db.transaction(() => {
        block(db, me.id, other, ctx.now());
        services.blockMade(me.id, other);
      })();
      return reply.code(204).send();
    },
  );

  app.delete<{ Params: { user: string } }>(
    '/zeyo-api/users/:user/block',
    { schema: { params: pathParams({ user: 128 }) } },
    async (req, reply) => {
      const { me, other } = blockTarget(req);
      unblock(db, me.id, other);
      return reply.code(204).send();
    },
  );

  /** Who owns a reported thing this service keeps (null: filed for the moderators as given). */
  const ownerOf = (type: ReportTarget, id: string): string | null => {
    switch (type) {
      case 'room': {
        const room = findRoom(db, id);
        if (!room) throw notFound('Комната не найдена.');
        return room.host_id;
      }
      case 'profile':
        if (!getUser(db, id)) throw notFound(NO_SUCH_USER);
        return id;
      case 'rating': {
        const author = ratingAuthor(db, id);
        if (author === null) throw notFound('Такой оценки нет.');
        return author;
      }
      default:
        return null;
    }
  };

  app.post<{ Body: ReportBody }>(
    '/zeyo-api/reports',
    {
      schema: {
        body: bodySchema(
          {
            target_type: { enum: REPORT_TARGETS },
            target_id: userIdField,
            reason: { type: ['string', 'null'], maxLength: REASON_MAX },
          },
          ['target_type', 'target_id'],
        ),
      },
    },
    async (req, reply) => {
      const me = currentUser(req);
      const b = req.body;
      const target = b.target_type === 'room' ? b.target_id.toUpperCase() : b.target_id;
      if (ownerOf(b.target_type, target) === me.id) throw new HttpError(403, OWN_THING[b.target_type]!);
      fileReport(
        db,
        {
          reporter_id: me.id,
          target_type: b.target_type,
          target_id: target,
          context_id: null,
          reason: cleanReason(b.reason),
        },
        ctx.now(),
      );
      return reply.code(204).send();
    },
  );
}
