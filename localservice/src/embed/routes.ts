// The player page that stands in for providers' embedded players.
import { randomBytes } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest } from '../http-errors.ts';
import { playerPage } from './page.ts';
import { BAD_QUERY, checkEmbed, clipFor, readEmbedQuery } from './rules.ts';
import type { EmbedSwitch } from './state.ts';

export const EMBED_PATH = '/zeyo-embed/player.html';

/** Origins that may frame the page: the app's, the dev server's, and the service's own (the browser version). */
export function parentOrigins(ctx: AppContext, host: string | undefined): string[] {
  const own = typeof host === 'string' ? `http://${host}` : ctx.origin;
  return [...new Set([...ctx.settings.corsOrigins, own, ctx.origin])];
}

/** CSP source form of an origin: quotes and separators never get in. */
const cspSource = (origin: string) =>
  /^[a-z][a-z0-9+.-]*:\/\/[A-Za-z0-9.[\]:-]+$/.test(origin) ? origin : null;

export function registerEmbed(app: FastifyInstance, ctx: AppContext, services: { embed: EmbedSwitch }): void {
  app.get(EMBED_PATH, { config: { auth: 'none' } }, async (req, reply) => {
    const query = readEmbedQuery(req.url);
    if (!query) throw badRequest(BAD_QUERY);
    const check = checkEmbed(query.provider, query.src);
    if (!check.ok) throw badRequest(check.detail);
    const parents = parentOrigins(ctx, req.headers.host);
    const nonce = randomBytes(16).toString('base64');
    const ancestors = parents.map(cspSource).filter((o) => o !== null);
    const { mode, readyDelayMs } = services.embed;
    return reply
      .header('Content-Type', 'text/html; charset=utf-8')
      .header('Cache-Control', 'no-store')
      .header(
        'Content-Security-Policy',
        `default-src 'none'; script-src 'nonce-${nonce}'; style-src 'unsafe-inline'; media-src 'self' blob:; ` +
          `frame-ancestors ${ancestors.join(' ')}; base-uri 'none'; form-action 'none'`,
      )
      .header('X-Content-Type-Options', 'nosniff')
      .header('Referrer-Policy', 'no-referrer')
      .send(playerPage({ clip: clipFor(check.key), parents, mode, readyDelayMs }, nonce));
  });
}
