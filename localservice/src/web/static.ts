import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import type { FastifyInstance, FastifyReply } from 'fastify';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { page, PAGE_CSP } from './html.ts';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.map': 'application/json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.webp': 'image/webp',
  '.gif': 'image/gif',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.wasm': 'application/wasm',
  '.mp4': 'video/mp4',
  '.webm': 'video/webm',
  '.m3u8': 'application/vnd.apple.mpegurl',
  '.mp3': 'audio/mpeg',
};

// Paths that belong to the service itself and must never fall back to the interface.
const SERVICE_PREFIXES = [
  '/zeyo-api/',
  '/zeyo-legal/',
  '/zeyo-media/',
  '/zeyo-auth/',
  '/zeyo-avatars/',
  '/zeyo-embed/',
];

async function fileAt(root: string, urlPath: string): Promise<{ file: string; size: number } | null> {
  let rel: string;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (rel.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + rel));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    const st = await stat(file);
    return st.isFile() ? { file, size: st.size } : null;
  } catch {
    return null;
  }
}

function sendFile(reply: FastifyReply, found: { file: string; size: number }, cache: string) {
  return reply
    .header('Content-Type', TYPES[path.extname(found.file).toLowerCase()] ?? 'application/octet-stream')
    .header('Content-Length', String(found.size))
    .header('Cache-Control', cache)
    .header('X-Content-Type-Options', 'nosniff')
    .send(createReadStream(found.file));
}

/** The built interface at the root, so the browser version is same-origin with the API. */
export function registerWebApp(app: FastifyInstance, ctx: AppContext): void {
  const root = path.resolve(ctx.settings.webDist);
  app.get('/*', { config: { auth: 'none' } }, async (req, reply) => {
    const urlPath = req.url.split('?')[0];
    if (SERVICE_PREFIXES.some((p) => urlPath.startsWith(p))) throw notFound('Такого адреса нет.');
    const found = await fileAt(root, urlPath);
    // Built assets carry a content hash in their names, so they may be kept for good.
    if (found && urlPath !== '/index.html') {
      const hashed = urlPath.startsWith('/assets/');
      return sendFile(reply, found, hashed ? 'public, max-age=31536000, immutable' : 'no-cache');
    }
    if (urlPath.startsWith('/assets/')) throw notFound('Такого файла нет.');
    const index = await fileAt(root, '/index.html');
    if (index) return sendFile(reply, index, 'no-cache');
    return reply
      .code(404)
      .header('Content-Type', 'text/html; charset=utf-8')
      .header('Content-Security-Policy', PAGE_CSP)
      .send(
        page(
          'Интерфейс не собран',
          `<h1>Интерфейс ещё не собран</h1><p class="note">Соберите его командой <code>bash scripts/build-web.sh</code> (или <code>make build-web</code>) и обновите страницу. API сервиса работает по адресу <code>/zeyo-api/</code>.</p>`,
        ),
      );
  });
}
