// The sign-in check in front of every API route and socket: token to user, bans refused.
import type { FastifyInstance } from 'fastify';
import type { AuthMode } from '../auth-mode.ts';
import type { AppContext } from '../context.ts';
import { HttpError } from '../http-errors.ts';
import { activeBan, type UserRow } from '../users/index.ts';
import { bearerToken } from './rules.ts';
import { userForToken } from './store.ts';

declare module 'fastify' {
  interface FastifyRequest {
    user: UserRow | null;
  }
  interface FastifyContextConfig {
    /** API routes need a signed-in user unless they say otherwise. */
    auth?: AuthMode;
  }
}

export const bannedError = (until: string | null): HttpError =>
  new HttpError(403, { code: 'account_banned', banned_until: until });

/**
 * Resolves a token to its user: null when absent (and allowed), an error when the
 * token is no longer valid (401) or its account is banned (403).
 */
export function authenticate(ctx: AppContext, token: string | null, mode: AuthMode): UserRow | null {
  if (!token) {
    if (mode === 'required') throw new HttpError(401, 'Войдите в аккаунт, чтобы продолжить.');
    return null;
  }
  const user = userForToken(ctx.db, token, ctx.now());
  if (!user) throw new HttpError(401, 'Сессия закончилась — войдите в аккаунт заново.');
  const ban = activeBan(user, ctx.now());
  if (ban) throw bannedError(ban.until);
  return user;
}

export function installAuth(app: FastifyInstance, ctx: AppContext): void {
  app.decorateRequest('user', null);
  app.addHook('onRequest', async (req) => {
    const mode: AuthMode =
      req.routeOptions.config?.auth ?? (req.decodedPath.startsWith('/zeyo-api/') ? 'required' : 'none');
    if (mode === 'none' || req.method === 'OPTIONS' || req.is404) return;
    req.user = authenticate(ctx, bearerToken(req.headers.authorization), mode);
  });
}
