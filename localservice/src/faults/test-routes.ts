// Test switches that arm the fault board and cut live sockets.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest } from '../http-errors.ts';
import { bodySchema } from '../validators.ts';
import { normalisePrefix } from '../fault-board.ts';

interface FaultBody {
  path_prefix?: string;
  status?: number;
  count?: number;
  delay_ms?: number;
  drop_sockets?: boolean;
}

/** Failing or slow paths, and cut sockets, on demand. */
export function registerFaultTestRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.post<{ Body: FaultBody }>(
    '/zeyo-api/__test/faults',
    {
      schema: {
        body: bodySchema({
          path_prefix: { type: 'string', minLength: 1, maxLength: 512 },
          status: { type: 'integer', minimum: 400, maximum: 599 },
          count: { type: 'integer', minimum: 1, maximum: 1000000 },
          delay_ms: { type: 'integer', minimum: 0, maximum: 120000 },
          drop_sockets: { type: 'boolean' },
        }),
      },
    },
    async (req) => {
      const b = req.body;
      let dropped = 0;
      if (b.drop_sockets) dropped = ctx.sockets.dropAll();
      if (b.path_prefix !== undefined) {
        const delayMs = b.delay_ms ?? 0;
        // A delay alone slows the path down; otherwise it fails, with 503 unless told.
        const status = b.status ?? (delayMs > 0 ? null : 503);
        ctx.faults.add({
          prefix: normalisePrefix(b.path_prefix),
          status,
          remaining: b.count ?? null,
          delayMs,
        });
      } else if (!b.drop_sockets) {
        throw badRequest('Укажите path_prefix или drop_sockets.');
      }
      return { ok: true, dropped_sockets: dropped };
    },
  );

  app.delete('/zeyo-api/__test/faults', async (_req, reply) => {
    ctx.faults.clear();
    return reply.code(204).send();
  });
}
