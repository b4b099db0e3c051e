import type { FastifyInstance } from 'fastify';
import { currentUser, getUser } from '../users/index.ts';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { findRoom, queueItem, type WatchLog } from '../rooms/index.ts';
import { pathParams } from '../validators.ts';
import { CardCache } from './card-cache.ts';
import { addWatching, eveningById, latestEvening, type EveningRow } from './store.ts';

// A user's evenings in rooms, made from what their sockets saw, and the card of one.

const NO_EVENING = 'Такого вечера нет.';

/** What the evenings are handed: the rooms' record of who watched what. */
export interface EveningServices {
  watch: WatchLog;
}

export function registerEvenings(app: FastifyInstance, ctx: AppContext, services: EveningServices): void {
  const { db } = ctx;
  const log = services.watch;
  const cards = new CardCache();

  log.onWatched((w) => {
    // The stretch may outlive its room or some of its viewers (a room deleted, an account gone):
    // evenings of those still here are kept, and under the room's last name when it is gone.
    const roomName = findRoom(db, w.code)?.name ?? null;
    const title = queueItem(db, w.code, w.mediaId)?.title ?? '';
    const viewers = w.userIds.filter((id) => getUser(db, id) !== null);
    for (const userId of viewers) {
      addWatching(
        db,
        {
          userId,
          code: w.code,
          roomName,
          ms: w.ms,
          companions: viewers.filter((u) => u !== userId),
          title,
        },
        new Date(w.fromMs),
        ctx.now(),
      );
    }
  });

  app.get('/zeyo-api/evenings/latest', async (req, reply) => {
    const user = currentUser(req);
    // What is playing right now belongs to the evening too.
    log.countAll();
    const row = latestEvening(db, user.id);
    if (!row) return reply.type('application/json').send('null');
    return {
      id: row.id,
      started_at: row.started_at,
      room_code: row.room_code,
      room_name: row.room_name,
      watched_seconds: Math.round(row.watched_ms / 1000),
    };
  });

  app.get<{ Params: { id: string }; Querystring: { format?: string } }>(
    '/zeyo-api/evenings/:id/card.jpg',
    {
      schema: {
        params: pathParams({ id: 64 }),
        querystring: {
          type: 'object',
          properties: { format: { type: 'string', maxLength: 16 } },
        },
      },
    },
    async (req, reply) => {
      const user = currentUser(req);
      if ((req.query.format ?? 'story') !== 'story') throw badRequest('Карточка бывает только для историй.');
      const row = eveningById(db, req.params.id);
      // Someone else's evening is as unknown as a missing one.
      if (!row || row.user_id !== user.id) throw notFound(NO_EVENING);
      const { jpeg } = await cards.card(row.id, facts(row));
      return reply.type('image/jpeg').header('cache-control', 'private, no-store').send(jpeg);
    },
  );

  const facts = (row: EveningRow) => ({
    roomName: row.room_name,
    startedAt: row.started_at,
    watchedMs: row.watched_ms,
    companions: (JSON.parse(row.companions) as string[])
      .map((id) => getUser(db, id)?.name ?? '')
      .filter(Boolean),
    titles: JSON.parse(row.titles) as string[],
  });
}
