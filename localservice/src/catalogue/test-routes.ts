// Test switches of the catalogue: how long matching a room's video to a film takes.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { bodySchema } from '../validators.ts';
import type { Matcher } from './matching.ts';

/** How long the service takes to match a room's video to a film, so tests need not wait the usual time. */
export function registerCatalogueTestRoutes(
  app: FastifyInstance,
  _ctx: AppContext,
  services: { matcher: Matcher },
): void {
  app.put<{ Body: { ms: number } }>(
    '/zeyo-api/__test/catalogue/match-delay',
    { schema: { body: bodySchema({ ms: { type: 'integer', minimum: 0, maximum: 600000 } }, ['ms']) } },
    async (req, reply) => {
      services.matcher.setDelay(req.body.ms);
      return reply.code(204).send();
    },
  );
}
