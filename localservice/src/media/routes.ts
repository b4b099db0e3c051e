// The test clips under /zeyo-media/, with byte ranges, and uploaded avatars.
import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import path from 'node:path';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { clipSegments, contentTypeOf, MEDIA_PREFIX, mediaRoot, parseRange } from './clips.ts';

const NO_FOLDER =
  'Тестовые видео ещё не созданы. Создайте их командой bash scripts/make-test-media.sh и повторите запрос.';
const NO_CLIP = 'Такого видео нет.';

interface Found {
  file: string;
  size: number;
  mtime: Date;
}

async function isDirectory(p: string): Promise<boolean> {
  try {
    return (await stat(p)).isDirectory();
  } catch {
    return false;
  }
}

/** The file a request names, only if it really lies inside the media folder (links included). */
async function findClip(root: string, rawPath: string): Promise<Found | null> {
  const parts = clipSegments(rawPath);
  if (!parts) return null;
  try {
    const [realRoot, file] = await Promise.all([realpath(root), realpath(path.join(root, ...parts))]);
    if (!file.startsWith(realRoot + path.sep)) return null;
    const st = await stat(file);
    return st.isFile() ? { file, size: st.size, mtime: st.mtime } : null;
  } catch {
    return null;
  }
}

/** A validator that changes whenever the clips are made again under the same names. */
const etagOf = (f: Found) => `"${f.size.toString(16)}-${Math.floor(f.mtime.getTime()).toString(16)}"`;

/** A range is taken only against the copy the client already has (If-Range); otherwise all of it. */
function rangeAllowed(req: FastifyRequest, etag: string, mtime: Date): boolean {
  const ifRange = req.headers['if-range'];
  if (ifRange === undefined) return true;
  if (typeof ifRange !== 'string') return false;
  if (ifRange.startsWith('"')) return ifRange === etag;
  const at = Date.parse(ifRange);
  return Number.isFinite(at) && Math.floor(mtime.getTime() / 1000) * 1000 === at;
}

function serve(req: FastifyRequest, reply: FastifyReply, found: Found) {
  const etag = etagOf(found);
  reply
    .header('Content-Type', contentTypeOf(found.file)!)
    .header('Accept-Ranges', 'bytes')
    .header('ETag', etag)
    .header('Last-Modified', found.mtime.toUTCString())
    // The clips may be made again under the same names: keep them, but ask before reusing them.
    .header('Cache-Control', 'public, no-cache')
    .header('X-Content-Type-Options', 'nosniff')
    .header('Cross-Origin-Resource-Policy', 'cross-origin')
    .header('Access-Control-Expose-Headers', 'Content-Range, Content-Length, Accept-Ranges, ETag');

  const ifNoneMatch = req.headers['if-none-match'];
  if (ifNoneMatch !== undefined && ifNoneMatch.split(',').some((t) => t.trim() === etag)) {
    return reply.code(304).send();
  }

  const range = rangeAllowed(req, etag, found.mtime)
    ? parseRange(req.headers.range, found.size)
    : ({ kind: 'whole' } as const);
  if (range.kind === 'unsatisfiable') {
    return reply
      .code(416)
      .header('Content-Range', `bytes */${found.size}`)
      .header('Content-Type', 'application/json; charset=utf-8')
      .send({ detail: 'Запрошенный диапазон выходит за пределы файла.' });
  }
  const [start, end] = range.kind === 'partial' ? [range.start, range.end] : [0, found.size - 1];
  if (range.kind === 'partial') {
    reply.code(206).header('Content-Range', `bytes ${start}-${end}/${found.size}`);
  }
  reply.header('Content-Length', String(end - start + 1));
  if (req.method === 'HEAD' || found.size === 0) return reply.send();
  return reply.send(createReadStream(found.file, { start, end }));
}

/**
 * The test clips under `/zeyo-media/<name>`, public because a video element cannot send a token.
 * `root` defaults to the cache the clip script fills; a missing folder is not fatal, it is a 404.
 */
export function registerMedia(app: FastifyInstance, _ctx: AppContext, root = mediaRoot()): void {
  app.route({
    method: ['GET', 'HEAD'],
    url: `${MEDIA_PREFIX}*`,
    exposeHeadRoute: false,
    config: { auth: 'none' },
    handler: async (req, reply) => {
      if (!(await isDirectory(root))) throw notFound(NO_FOLDER);
      const rawPath = req.url.split('?')[0].slice(MEDIA_PREFIX.length);
      const found = await findClip(root, rawPath);
      if (!found) throw notFound(NO_CLIP);
      return serve(req, reply, found);
    },
  });
}
