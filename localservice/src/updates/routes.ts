import type { FastifyInstance } from 'fastify';
import { Readable } from 'node:stream';
import { loadVersion } from '../config.ts';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { FILE_NAME, type Release, type Serving } from './release.ts';

// The desktop client's update feed and installer files. By default the feed offers the version the
// client already runs, so nothing is updated; tests put a release in place through the test route.

export const CURRENT_VERSION = loadVersion();

function defaultFeed(origin: string): Record<string, unknown> {
  return {
    version: CURRENT_VERSION,
    notes: '',
    pub_date: '2026-12-01T09:00:00Z',
    platforms: {
      'windows-x86_64': { url: `${origin}/zeyo-win/files/none`, signature: '' },
      'linux-x86_64': { url: `${origin}/zeyo-win/files/none`, signature: '' },
    },
  };
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Streams that never end; they stop when the client goes (the stream is destroyed with the request).
async function* neverEnding(serving: Serving, gone: () => boolean): AsyncGenerator<Buffer> {
  const chunk = Buffer.alloc(64 * 1024, 0x7a);
  while (!gone()) {
    if (serving.mode === 'trickle') {
      yield Buffer.from('z');
      await sleep(serving.intervalMs);
    } else {
      yield chunk;
      await sleep(1);
    }
  }
}

export function registerUpdates(app: FastifyInstance, ctx: AppContext, services: { release: Release }): void {
  const { release } = services;
  const open = { config: { auth: 'none' as const } };

  app.get('/zeyo-win/latest.json', open, async (_req, reply) => {
    reply.header('Cache-Control', 'no-store');
    return release.feed ?? defaultFeed(ctx.origin);
  });

  app.get<{ Params: { name: string } }>('/zeyo-win/files/:name', open, async (req, reply) => {
    const file = FILE_NAME.test(req.params.name) ? release.files.get(req.params.name) : undefined;
    if (!file) throw notFound('Такого файла нет.');
    reply.header('Content-Type', 'application/octet-stream').header('Cache-Control', 'no-store');
    if (file.serving.mode !== 'whole') {
      let gone = false;
      reply.raw.on('close', () => (gone = true));
      return reply.send(Readable.from(neverEnding(file.serving, () => gone)));
    }
    // A stream goes out chunked, without a length, as some download servers do.
    if (file.omitLength) return reply.send(Readable.from([file.body]));
    return reply.send(file.body);
  });
}
