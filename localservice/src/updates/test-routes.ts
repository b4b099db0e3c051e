import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { bodySchema } from '../validators.ts';
import { FILE_NAME, releaseOf } from './release.ts';

interface ReleaseBody {
  feed: Record<string, unknown> | null;
  files?: Record<string, { body_base64: string; omit_length?: boolean }>;
}

/** Puts a release in place: the feed's answer and the files it points at. */
export function registerUpdateTestRoutes(app: FastifyInstance, ctx: AppContext): void {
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
                { body_base64: { type: 'string' }, omit_length: { type: 'boolean' } },
                ['body_base64'],
              ),
            },
          },
          ['feed'],
        ),
      },
    },
    async (req, reply) => {
      const release = releaseOf(ctx);
      release.feed = req.body.feed;
      release.files = new Map(
        Object.entries(req.body.files ?? {}).map(([name, f]) => [
          name,
          { body: Buffer.from(f.body_base64, 'base64'), omitLength: f.omit_length ?? false },
        ]),
      );
      return reply.code(204).send();
    },
  );
}
