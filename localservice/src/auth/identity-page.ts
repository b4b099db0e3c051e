import type { FastifyReply } from 'fastify';
import { esc, page, PAGE_CSP } from '../web/index.ts';
import { avatarUrl, type ListedUser } from '../users/index.ts';
import { IDENTITY_PAGE_PATH, type Provider } from './rules.ts';

// The pages of the stand-in's identity provider: pick an account, make one, or cancel.

const PROVIDER_TITLES: Record<Provider, string> = { yandex: 'Яндекс ID', vk: 'VK ID' };
const HEADER = `<span class="badge">Локальный сервис разработки</span>`;

export interface ChooserForm {
  name: string;
  email: string;
  error: string | null;
}

function send(reply: FastifyReply, status: number, title: string, body: string) {
  return reply
    .code(status)
    .header('Content-Type', 'text/html; charset=utf-8')
    .header('Content-Security-Policy', PAGE_CSP)
    .header('Cache-Control', 'no-store')
    .header('Referrer-Policy', 'no-referrer')
    .send(page(title, body));
}

export function staleFlowPage(reply: FastifyReply) {
  return send(
    reply,
    400,
    'Ссылка для входа устарела',
    `${HEADER}<h1>Ссылка для входа устарела</h1>
     <p class="note">Вернитесь в «Кинолад» и начните вход заново.</p>`,
  );
}

function accountRow(origin: string, flowId: string, u: ListedUser): string {
  const label = u.name || u.username || u.email || 'Без имени';
  const pic = avatarUrl(origin, u.avatar_id);
  return `<form class="account" method="post" action="${IDENTITY_PAGE_PATH}/choose">
    ${pic ? `<img src="${esc(pic)}" alt="">` : '<img alt="">'}
    <div class="who"><div>${esc(label)}</div><div class="tag">${u.username ? '@' + esc(u.username) : esc(u.email ?? '')}</div></div>
    <input type="hidden" name="flow" value="${esc(flowId)}">
    <input type="hidden" name="user_id" value="${esc(u.id)}">
    <button type="submit">Войти как ${esc(label)}</button>
  </form>`;
}

export function chooserPage(
  reply: FastifyReply,
  view: {
    origin: string;
    flowId: string;
    provider: Provider;
    demo: ListedUser[];
    local: ListedUser[];
    form: ChooserForm;
  },
  status = 200,
) {
  const { origin, flowId, form } = view;
  const rows = (users: ListedUser[]) => users.map((u) => accountRow(origin, flowId, u)).join('');
  const body = `${HEADER}
  <h1>Локальный вход</h1>
  <p class="note">Вместо ${esc(PROVIDER_TITLES[view.provider])} здесь тестовый вход сервиса разработки на этом компьютере: выберите аккаунт или создайте новый. Настоящие данные никуда не отправляются.</p>
  <section class="card" aria-labelledby="demo-title">
    <h2 id="demo-title">Демо-аккаунты</h2>
    <div class="accounts">${rows(view.demo)}</div>
  </section>
  ${
    view.local.length
      ? `<section class="card" aria-labelledby="local-title"><h2 id="local-title">Аккаунты на этом компьютере</h2>
         <div class="accounts">${rows(view.local)}</div></section>`
      : ''
  }
  <section class="card" aria-labelledby="new-title">
    <h2 id="new-title">Новый аккаунт</h2>
    <form method="post" action="${IDENTITY_PAGE_PATH}/create">
      <input type="hidden" name="flow" value="${esc(flowId)}">
      <label for="name">Имя</label>
      <input id="name" name="name" required maxlength="20" autocomplete="off" value="${esc(form.name)}">
      <label for="email">Почта (необязательно)</label>
      <input id="email" name="email" type="email" maxlength="254" autocomplete="off" value="${esc(form.email)}">
      ${form.error ? `<p class="error" role="alert">${esc(form.error)}</p>` : ''}
      <div class="row"><button type="submit">Создать аккаунт и войти</button></div>
    </form>
  </section>
  <form method="post" action="${IDENTITY_PAGE_PATH}/cancel" class="row">
    <input type="hidden" name="flow" value="${esc(flowId)}">
    <button type="submit" class="ghost">Отмена</button>
  </form>`;
  return send(reply, status, 'Локальный вход — Кинолад', body);
}

/** Hands the outcome back: to the browser page that asked, or to the desktop app through its link. */
export function finishPage(
  reply: FastifyReply,
  returnUrl: string | null,
  outcome: { ticket: string } | { error: 'cancelled' },
) {
  const key = 'ticket' in outcome ? 'ticket' : 'error';
  const value = 'ticket' in outcome ? outcome.ticket : outcome.error;
  if (returnUrl) {
    const url = new URL(returnUrl);
    url.searchParams.delete('ticket');
    url.searchParams.delete('error');
    url.searchParams.set(key, value);
    return reply.code(303).header('Cache-Control', 'no-store').redirect(url.toString());
  }
  const link = `zeyo://auth?${key}=${encodeURIComponent(value)}`;
  const title = key === 'ticket' ? 'Вход выполнен' : 'Вход отменён';
  return send(
    reply,
    200,
    title,
    `${HEADER}<h1>${title}</h1>
     <p class="note">Возвращаемся в «Кинолад»… Если приложение не открылось само, нажмите кнопку ниже.</p>
     <div class="row"><a class="button" href="${esc(link)}">Открыть «Кинолад»</a></div>
     <p class="note">Ссылка для приложения: <code>${esc(link)}</code></p>
     <script>location.href = ${JSON.stringify(link).replace(/</g, '\\u003c')};</script>`,
  );
}
