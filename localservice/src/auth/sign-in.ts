import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { getUser, userJson } from '../users/store.ts';
import { issueAccessToken, randomToken, sha256Hex, verifierMatches } from './tokens.ts';

export const PROVIDERS = ['yandex', 'vk'] as const;
export type Provider = (typeof PROVIDERS)[number];
export const FLOW_TTL_MS = 15 * 60 * 1000;
export const TICKET_TTL_MS = 5 * 60 * 1000;
export const IDENTITY_PAGE_PATH = '/zeyo-auth/local';

/** Where a browser sign-in may send the user back: our own pages and the known client origins. */
export function returnUrlAllowed(ctx: AppContext, raw: string): boolean {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return false;
  }
  if (url.username || url.password) return false;
  return url.origin === ctx.origin || ctx.settings.corsOrigins.includes(url.origin);
}

export function registerSignIn(app: FastifyInstance, ctx: AppContext): void {
  app.post<{ Params: { provider: string }; Body: { app_challenge: string; return_url?: string } }>(
    '/zeyo-api/auth/oauth/:provider/start',
    {
      config: { auth: 'none' },
      schema: {
        params: { type: 'object', properties: { provider: { type: 'string', maxLength: 32 } } },
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['app_challenge'],
          properties: {
            app_challenge: { type: 'string', maxLength: 128 },
            return_url: { type: 'string', maxLength: 2048 },
          },
        },
      },
    },
    async (req) => {
      const provider = req.params.provider;
      if (!(PROVIDERS as readonly string[]).includes(provider)) throw notFound('Такого способа входа нет.');
      const { app_challenge: challenge, return_url: returnUrl } = req.body;
      if (!/^[A-Za-z0-9_-]{43}$/.test(challenge)) {
        throw badRequest('Некорректный код проверки входа: ожидается SHA-256 в base64url.');
      }
      if (returnUrl !== undefined && !returnUrlAllowed(ctx, returnUrl)) {
        throw badRequest('Адрес возврата после входа не разрешён.');
      }
      const flowId = randomToken();
      const now = ctx.now();
      ctx.db
        .prepare(
          `INSERT INTO sign_in_flows (id_hash, provider, challenge, return_url, created_at, expires_at)
           VALUES (?, ?, ?, ?, ?, ?)`,
        )
        .run(
          sha256Hex(flowId),
          provider,
          challenge,
          returnUrl ?? null,
          now.toISOString(),
          new Date(now.getTime() + FLOW_TTL_MS).toISOString(),
        );
      return { url: `${ctx.origin}${IDENTITY_PAGE_PATH}?flow=${encodeURIComponent(flowId)}` };
    },
  );

  app.post<{ Body: { ticket: string; app_verifier: string; dissemination_consent?: boolean } }>(
    '/zeyo-api/auth/oauth/redeem',
    {
      config: { auth: 'none' },
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['ticket', 'app_verifier'],
          properties: {
            ticket: { type: 'string', maxLength: 256 },
            app_verifier: { type: 'string', maxLength: 256 },
            dissemination_consent: { type: 'boolean' },
          },
        },
      },
    },
    async (req) => {
      const { ticket, app_verifier: verifier, dissemination_consent: consent } = req.body;
      if (!/^[A-Za-z0-9._~-]{43,128}$/.test(verifier)) {
        throw badRequest('Некорректный код проверки входа. Начните вход заново.');
      }
      const now = ctx.now();
      const hash = sha256Hex(ticket);
      // Claiming the ticket first makes it single-use even when the verifier turns out wrong.
      const claimed = ctx.db
        .prepare(
          'UPDATE sign_in_tickets SET used_at = ? WHERE ticket_hash = ? AND used_at IS NULL AND expires_at > ?',
        )
        .run(now.toISOString(), hash, now.toISOString());
      if (claimed.changes !== 1) {
        throw badRequest('Ссылка для входа устарела или уже использована. Войдите ещё раз.');
      }
      const row = ctx.db
        .prepare('SELECT user_id, challenge FROM sign_in_tickets WHERE ticket_hash = ?')
        .get(hash) as {
        user_id: string;
        challenge: string;
      };
      if (!verifierMatches(verifier, row.challenge)) {
        throw badRequest('Проверка входа не прошла. Войдите ещё раз.');
      }
      if (consent === true) {
        ctx.db.prepare('UPDATE users SET dissemination_consent = 1 WHERE id = ?').run(row.user_id);
      }
      const user = getUser(ctx.db, row.user_id);
      if (!user) throw badRequest('Аккаунт не найден. Войдите ещё раз.');
      return { access_token: issueAccessToken(ctx.db, user.id, now), user: userJson(user, ctx.origin) };
    },
  );
}

/** A flow still waiting on the identity page, or null when unknown, finished or expired. */
export function openFlow(ctx: AppContext, flowId: string) {
  if (typeof flowId !== 'string' || flowId.length > 128) return null;
  const row = ctx.db
    .prepare('SELECT * FROM sign_in_flows WHERE id_hash = ? AND finished_at IS NULL AND expires_at > ?')
    .get(sha256Hex(flowId), ctx.now().toISOString()) as
    { id_hash: string; provider: Provider; challenge: string; return_url: string | null } | undefined;
  return row ?? null;
}

/** Ends a flow once; returns false when it was already finished (a second click). */
export function finishFlow(ctx: AppContext, idHash: string): boolean {
  return (
    ctx.db
      .prepare('UPDATE sign_in_flows SET finished_at = ? WHERE id_hash = ? AND finished_at IS NULL')
      .run(ctx.now().toISOString(), idHash).changes === 1
  );
}

export function issueTicket(ctx: AppContext, userId: string, challenge: string): string {
  const ticket = randomToken();
  const now = ctx.now();
  ctx.db
    .prepare('INSERT INTO sign_in_tickets (ticket_hash, user_id, challenge, expires_at) VALUES (?, ?, ?, ?)')
    .run(sha256Hex(ticket), userId, challenge, new Date(now.getTime() + TICKET_TTL_MS).toISOString());
  return ticket;
}
