// Test switches of the player page: provider errors, a bridge that never readies, slow readiness.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { bodySchema } from '../validators.ts';
import type { EmbedMode } from './page.ts';
import type { EmbedSwitch } from './state.ts';

const MODES: EmbedMode[] = ['normal', 'provider_error', 'never_ready', 'late_ready', 'malformed'];

/** How pages opened from now on behave: a provider error, a bridge that never or only later gets ready,
 * or malformed state messages among the real ones. */
export function registerEmbedTestRoutes(
  app: FastifyInstance,
  _ctx: AppContext,
  services: { embed: EmbedSwitch },
): void {
  app.post<{ Body: { mode: EmbedMode; ready_delay_ms?: number } }>(
    '/zeyo-api/__test/embed',
    {
      schema: {
        body: bodySchema(
          { mode: { enum: MODES }, ready_delay_ms: { type: 'integer', minimum: 0, maximum: 60000 } },
          ['mode'],
        ),
      },
    },
    async (req, reply) => {
      const s = services.embed;
      s.mode = req.body.mode;
      s.readyDelayMs = req.body.ready_delay_ms ?? 0;
      return reply.code(204).send();
    },
  );
}
