import type { FastifyInstance } from 'fastify';
import { esc, page, PAGE_CSP } from './html.ts';

const NOTE =
  'Это страница локального сервиса разработки «Кинолад», который работает только на вашем компьютере. ' +
  'Настоящий текст документа публикуется на сайте сервиса; здесь — короткая заглушка, чтобы ссылки из приложения вели на живую страницу.';

const PAGES: Record<string, { title: string; text: string }> = {
  consent: {
    title: 'Согласие на обработку персональных данных',
    text: 'Локальный сервис хранит имя, тег, дату рождения, почту и аватарку только в файле базы данных на этом компьютере и никуда их не передаёт.',
  },
  dissemination: {
    title: 'Согласие на распространение персональных данных',
    text: 'Профиль и публикации видны другим аккаунтам этого же локального сервиса — то есть только тем, кто пользуется им на этом компьютере.',
  },
  terms: {
    title: 'Правила сообщества',
    text: 'Будьте бережны друг к другу: без оскорблений, спама и чужого контента без разрешения. Здесь правила не проверяются — это тестовая среда.',
  },
  privacy: {
    title: 'Политика конфиденциальности',
    text: 'Данные локального сервиса лежат в файле SQLite на этом компьютере. Удалите файл — и данных не останется.',
  },
};

export function registerLegalPages(app: FastifyInstance): void {
  for (const [slug, doc] of Object.entries(PAGES)) {
    app.get(`/zeyo-legal/${slug}.html`, { config: { auth: 'none' } }, async (_req, reply) =>
      reply
        .header('Content-Type', 'text/html; charset=utf-8')
        .header('Content-Security-Policy', PAGE_CSP)
        .send(
          page(
            `${doc.title} — Кинолад`,
            `<span class="badge">Локальный сервис разработки</span><h1>${esc(doc.title)}</h1>
             <p>${esc(doc.text)}</p><p class="note">${esc(NOTE)}</p>`,
          ),
        ),
    );
  }
}
