import type { FastifyInstance } from 'fastify';
import { Readable } from 'node:stream';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { guard } from '../testctl/routes.ts';

// The desktop client's update feed and installer files. By default the feed offers the version the
// client already runs, so nothing is updated; tests put a release in place through the test route.

export const CURRENT_VERSION = '0.1.51';
const FILE_NAME = /^[A-Za-z0-9._-]{1,128}$/;

interface Release {
  feed: Record<string, unknown> | null;
  files: Map<string, { body: Buffer; omitLength: boolean }>;
}

function defaultFeed(origin: string): Record<string, unknown> {
  return {
    version: CURRENT_VERSION,
    notes: '',
    pub_date: '2026-12-01T09:00:00Z',
    platforms: { 'windows-x86_64': { url: `${origin}/zeyo-win/files/none`, signature: '' } },
  };
}

export function registerUpdates(app: FastifyInstance, ctx: AppContext): void {
  const release: Release = { feed: null, files: new Map() };
  const open = { config: { auth: 'none' as const } };

  app.get('/zeyo-win/latest.json', open, async (req, reply) => {
    reply.header('Cache-Control', 'no-store');
    return release.feed ?? defaultFeed(`http://${req.headers.host ?? '127.0.0.1'}`);
  });

  app.get<{ Params: { name: string } }>('/zeyo-win/files/:name', open, async (req, reply) => {
    const file = FILE_NAME.test(req.params.name) ? release.files.get(req.params.name) : undefined;
    if (!file) throw notFound('Такого файла нет.');
    reply.header('Content-Type', 'application/octet-stream').header('Cache-Control', 'no-store');
    // A stream goes out chunked, without a length, as some download servers do.
    if (file.omitLength) return reply.send(Readable.from([file.body]));
    return reply.send(file.body);
  });

  if (!ctx.settings.testSecret) return;
  app.put<{
    Body: {
      feed: Record<string, unknown> | null;
      files?: Record<string, { body_base64: string; omit_length?: boolean }>;
    };
  }>(
    '/zeyo-api/__test/update-release',
    {
      ...open,
      onRequest: guard(ctx.settings.testSecret),
      bodyLimit: 64 * 1024 * 1024,
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['feed'],
          properties: {
            feed: { type: ['object', 'null'] },
            files: {
              type: 'object',
              propertyNames: { pattern: FILE_NAME.source },
              additionalProperties: {
                type: 'object',
                additionalProperties: false,
                required: ['body_base64'],
                properties: { body_base64: { type: 'string' }, omit_length: { type: 'boolean' } },
              },
            },
          },
        },
      },
    },
    async (req, reply) => {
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
