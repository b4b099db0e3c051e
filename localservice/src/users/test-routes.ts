// Test switches of accounts: bans on demand.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { bodySchema, userIdField } from '../validators.ts';
import type { UserServices } from './services.ts';
import { getUser, setBan } from './store.ts';

/** Bans on demand. */
export function registerUserTestRoutes(app: FastifyInstance, ctx: AppContext, services: UserServices): void {
  const { db } = ctx;
  const userOrFail = (id: string) => {
    if (!getUser(db, id)) throw notFound('Нет такого пользователя.');
  };
  const userOnly = { schema: { body: bodySchema({ user_id: userIdField }, ['user_id']) } };

  app.post<{ Body: { user_id: string; until: string | null } }>(
    '/zeyo-api/__test/ban',
    {
      schema: {
        body: bodySchema({ user_id: userIdField, until: { type: ['string', 'null'], maxLength: 64 } }, [
          'user_id',
          'until',
        ]),
      },
    },
    async (req, reply) => {
      const { user_id: id, until } = req.body;
      userOrFail(id);
      if (until !== null && Number.isNaN(Date.parse(until)))
        throw badRequest('until — время ISO 8601 или null.');
      setBan(db, id, until === null ? null : new Date(until).toISOString());
      services.accountChanged();
      return reply.code(204).send();
    },
  );

  app.post<{ Body: { user_id: string } }>('/zeyo-api/__test/unban', userOnly, async (req, reply) => {
    userOrFail(req.body.user_id);
    setBan(db, req.body.user_id, false);
    return reply.code(204).send();
  });
}
