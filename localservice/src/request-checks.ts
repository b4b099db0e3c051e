// Checks before anything else: our own Host names only, and a path that decodes.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from './context.ts';
import { badRequest, HttpError } from './http-errors.ts';
import { decodedPath, hostAllowed, WRONG_HOST } from './origins.ts';

declare module 'fastify' {
  interface FastifyRequest {
    /** The path as the router reads it (decoded, dot segments resolved): what checks decide on. */
    decodedPath: string;
  }
}

export const BAD_PATH = 'Некорректный адрес запроса.';

/** Runs before every other hook: the Host must be ours and the path must decode. */
export function installRequestChecks(app: FastifyInstance, ctx: AppContext): void {
  app.decorateRequest('decodedPath', '');
  app.addHook('onRequest', async (req) => {
    if (!hostAllowed(req.headers.host, ctx.origin, ctx.settings.host)) throw new HttpError(421, WRONG_HOST);
    const p = decodedPath(req.url);
    if (p === null) throw badRequest(BAD_PATH);
    req.decodedPath = p;
  });
}
