// Test switches of updates: a release put in place, its files served whole, slowly or endlessly.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { bodySchema } from '../validators.ts';
import { FILE_NAME, type Release, type Serving } from './release.ts';

interface ReleaseBody {
  feed: Record<string, unknown> | null;
  files?: Record<
    string,
    {
      body_base64: string;
      omit_length?: boolean;
      serve?: 'whole' | 'trickle' | 'endless';
      interval_ms?: number;
    }
  >;
}

function servingOf(serve: string | undefined, intervalMs: number | undefined): Serving {
  if (serve === 'trickle') return { mode: 'trickle', intervalMs: intervalMs ?? 200 };
  if (serve === 'endless') return { mode: 'endless' };
  return { mode: 'whole' };
}

/** Puts a release in place: the feed's answer and the files it points at. */
export function registerUpdateTestRoutes(
  app: FastifyInstance,
  _ctx: AppContext,
  services: { release: Release },
): void {
  app.put<{ Body: ReleaseBody }>(
    '/zeyo-api/__test/update-release',
    {
      bodyLimit: 64 * 1024 * 1024,
      schema: {
        body: bodySchema(
          {
            feed: { type: ['object', 'null'] },
            files: {
              type: 'object',
              propertyNames: { pattern: FILE_NAME.source },
              additionalProperties: bodySchema(
                {
                  body_base64: { type: 'string' },
                  omit_length: { type: 'boolean' },
                  serve: { enum: ['whole', 'trickle', 'endless'] },
                  interval_ms: { type: 'integer', minimum: 1, maximum: 600000 },
                },
                ['body_base64'],
              ),
            },
          },
          ['feed'],
        ),
      },
    },
    async (req, reply) => {
      const { release } = services;
      release.feed = req.body.feed;
      release.files = new Map(
        Object.entries(req.body.files ?? {}).map(([name, f]) => [
          name,
          {
            body: Buffer.from(f.body_base64, 'base64'),
            omitLength: f.omit_length ?? false,
            serving: servingOf(f.serve, f.interval_ms),
          },
        ]),
      );
      return reply.code(204).send();
    },
  );
}
