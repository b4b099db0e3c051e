import path from 'node:path';
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { notFound } from '../http-errors.ts';
import { fileAt, sendFile } from './files.ts';
import { esc, page, PAGE_CSP } from './html.ts';
import { LEGAL_NOTE, LEGAL_PAGES } from './legal.ts';

// Paths that belong to the service itself and must never fall back to the interface.
const SERVICE_PREFIXES = [
  '/zeyo-api/',
  '/zeyo-legal/',
  '/zeyo-media/',
  '/zeyo-auth/',
  '/zeyo-avatars/',
  '/zeyo-embed/',
];

function registerLegalPages(app: FastifyInstance): void {
  for (const [slug, doc] of Object.entries(LEGAL_PAGES)) {
    app.get(`/zeyo-legal/${slug}.html`, { config: { auth: 'none' } }, async (_req, reply) =>
      reply
        .header('Content-Type', 'text/html; charset=utf-8')
        .header('Content-Security-Policy', PAGE_CSP)
        .send(
          page(
            `${doc.title} — Кинолад`,
            `<span class="badge">Локальный сервис разработки</span><h1>${esc(doc.title)}</h1>
             <p>${esc(doc.text)}</p><p class="note">${esc(LEGAL_NOTE)}</p>`,
          ),
        ),
    );
  }
}

/** The legal pages, and the built interface at the root so the browser version is same-origin with the API. */
export function registerWeb(app: FastifyInstance, ctx: AppContext): void {
  registerLegalPages(app);
  const root = path.resolve(ctx.settings.webDist);
  app.get('/*', { config: { auth: 'none' } }, async (req, reply) => {
    const urlPath = req.url.split('?')[0];
    if (SERVICE_PREFIXES.some((p) => req.decodedPath.startsWith(p))) throw notFound('Такого адреса нет.');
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
