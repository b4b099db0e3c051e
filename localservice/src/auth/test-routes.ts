// Test switches of sign-in: signing an account out everywhere on demand.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { getUser } from '../users/index.ts';
import { bodySchema, userIdField } from '../validators.ts';
import { revokeTokens } from './store.ts';

/** What the sign-in test routes are handed: whom to tell when an account is signed out. */
export interface AuthServices {
  accountChanged(): void;
}

/** Signed-out sessions on demand. */
export function registerAuthTestRoutes(app: FastifyInstance, ctx: AppContext, services: AuthServices): void {
  const { db } = ctx;
  app.post<{ Body: { user_id: string } }>(
    '/zeyo-api/__test/revoke-tokens',
    { schema: { body: bodySchema({ user_id: userIdField }, ['user_id']) } },
    async (req) => {
      if (!getUser(db, req.body.user_id)) throw notFound('Нет такого пользователя.');
      const revoked = revokeTokens(db, req.body.user_id);
      services.accountChanged();
      return { revoked };
    },
  );
}
