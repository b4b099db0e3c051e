import type { FastifyInstance } from 'fastify';
import { Readable } from 'node:stream';
import { loadVersion } from '../config.ts';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { FILE_NAME, releaseOf } from './release.ts';

// The desktop client's update feed and installer files. By default the feed offers the version the
// client already runs, so nothing is updated; tests put a release in place through the test route.

export const CURRENT_VERSION = loadVersion();

function defaultFeed(origin: string): Record<string, unknown> {
  return {
    version: CURRENT_VERSION,
    notes: '',
    pub_date: '2026-12-01T09:00:00Z',
    platforms: { 'windows-x86_64': { url: `${origin}/zeyo-win/files/none`, signature: '' } },
  };
}

export function registerUpdates(app: FastifyInstance, ctx: AppContext): void {
  const release = releaseOf(ctx);
  const open = { config: { auth: 'none' as const } };

  app.get('/zeyo-win/latest.json', open, async (_req, reply) => {
    reply.header('Cache-Control', 'no-store');
    return release.feed ?? defaultFeed(ctx.origin);
  });

  app.get<{ Params: { name: string } }>('/zeyo-win/files/:name', open, async (req, reply) => {
    const file = FILE_NAME.test(req.params.name) ? release.files.get(req.params.name) : undefined;
    if (!file) throw notFound('Такого файла нет.');
    reply.header('Content-Type', 'application/octet-stream').header('Cache-Control', 'no-store');
    // A stream goes out chunked, without a length, as some download servers do.
    if (file.omitLength) return reply.send(Readable.from([file.body]));
    return reply.send(file.body);
  });
}
