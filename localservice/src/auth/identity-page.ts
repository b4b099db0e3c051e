import type { FastifyInstance, FastifyReply } from 'fastify';
import type { AppContext } from '../context.ts';
import { esc, page, PAGE_CSP } from '../web/html.ts';
import { avatarUrl, createUser, findUserByEmail, getUser } from '../users/store.ts';
import { cleanEmail, cleanName } from '../users/rules.ts';
import { finishFlow, IDENTITY_PAGE_PATH, issueTicket, openFlow, type Provider } from './sign-in.ts';

// The stand-in's replacement for the identity providers' pages: pick an account, make one, or cancel.

const PROVIDER_TITLES: Record<Provider, string> = { yandex: 'Яндекс ID', vk: 'VK ID' };
const LOCAL_ACCOUNTS_SHOWN = 12;

type Flow = NonNullable<ReturnType<typeof openFlow>>;
type FormBody = Record<string, unknown> | undefined;

interface ListedUser {
  id: string;
  name: string | null;
  username: string | null;
  email: string | null;
  avatar_id: string | null;
}

const field = (body: FormBody, name: string, max = 512): string => {
  const v = body?.[name];
  return typeof v === 'string' ? v.slice(0, max) : '';
};

function send(reply: FastifyReply, status: number, title: string, body: string) {
  return reply
    .code(status)
    .header('Content-Type', 'text/html; charset=utf-8')
    .header('Content-Security-Policy', PAGE_CSP)
    .header('Cache-Control', 'no-store')
    .header('Referrer-Policy', 'no-referrer')
    .send(page(title, body));
}

const HEADER = `<span class="badge">Локальный сервис разработки</span>`;

function staleFlow(reply: FastifyReply) {
  return send(
    reply,
    400,
    'Ссылка для входа устарела',
    `${HEADER}<h1>Ссылка для входа устарела</h1>
     <p class="note">Вернитесь в «Кинолад» и начните вход заново.</p>`,
  );
}

function accountRow(ctx: AppContext, flowId: string, u: ListedUser): string {
  const label = u.name || u.username || u.email || 'Без имени';
  const pic = avatarUrl(ctx.origin, u.avatar_id);
  return `<form class="account" method="post" action="${IDENTITY_PAGE_PATH}/choose">
    ${pic ? `<img src="${esc(pic)}" alt="">` : '<img alt="">'}
    <div class="who"><div>${esc(label)}</div><div class="tag">${u.username ? '@' + esc(u.username) : esc(u.email ?? '')}</div></div>
    <input type="hidden" name="flow" value="${esc(flowId)}">
    <input type="hidden" name="user_id" value="${esc(u.id)}">
    <button type="submit">Войти как ${esc(label)}</button>
  </form>`;
}

function chooserPage(
  ctx: AppContext,
  reply: FastifyReply,
  flowId: string,
  flow: Flow,
  form: { name: string; email: string; error: string | null },
  status = 200,
) {
  const cols = 'id, name, username, email, avatar_id';
  const demo = ctx.db
    .prepare(`SELECT ${cols} FROM users WHERE is_demo = 1 ORDER BY created_at, id`)
    .all() as ListedUser[];
  const local = ctx.db
    .prepare(`SELECT ${cols} FROM users WHERE is_demo = 0 ORDER BY created_at DESC LIMIT ?`)
    .all(LOCAL_ACCOUNTS_SHOWN) as ListedUser[];
  const provider = PROVIDER_TITLES[flow.provider];
  const body = `${HEADER}
  <h1>Локальный вход</h1>
  <p class="note">Вместо ${esc(provider)} здесь тестовый вход сервиса разработки на этом компьютере: выберите аккаунт или создайте новый. Настоящие данные никуда не отправляются.</p>
  <section class="card" aria-labelledby="demo-title">
    <h2 id="demo-title">Демо-аккаунты</h2>
    <div class="accounts">${demo.map((u) => accountRow(ctx, flowId, u)).join('')}</div>
  </section>
  ${
    local.length
      ? `<section class="card" aria-labelledby="local-title"><h2 id="local-title">Аккаунты на этом компьютере</h2>
         <div class="accounts">${local.map((u) => accountRow(ctx, flowId, u)).join('')}</div></section>`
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
function finish(reply: FastifyReply, flow: Flow, outcome: { ticket: string } | { error: 'cancelled' }) {
  const key = 'ticket' in outcome ? 'ticket' : 'error';
  const value = 'ticket' in outcome ? outcome.ticket : outcome.error;
  if (flow.return_url) {
    const url = new URL(flow.return_url);
    url.searchParams.delete('ticket');
    url.searchParams.delete('error');
    url.searchParams.set(key, value);
    return reply.code(303).header('Cache-Control', 'no-store').redirect(url.toString());
  }
  const link = `zeyo://auth?${key}=${encodeURIComponent(value)}`;
  const done = key === 'ticket';
  return send(
    reply,
    200,
    done ? 'Вход выполнен' : 'Вход отменён',
    `${HEADER}<h1>${done ? 'Вход выполнен' : 'Вход отменён'}</h1>
     <p class="note">Возвращаемся в «Кинолад»… Если приложение не открылось само, нажмите кнопку ниже.</p>
     <div class="row"><a class="button" href="${esc(link)}">Открыть «Кинолад»</a></div>
     <p class="note">Ссылка для приложения: <code>${esc(link)}</code></p>
     <script>location.href = ${JSON.stringify(link).replace(/</g, '\\u003c')};</script>`,
  );
}

const text = (max: number) => ({ type: 'string', maxLength: max }) as const;
const formSchema = (fields: Record<string, ReturnType<typeof text>>) => ({
  type: 'object',
  additionalProperties: false,
  required: ['flow'],
  properties: { flow: text(128), ...fields },
});

export function registerIdentityPage(app: FastifyInstance, ctx: AppContext): void {
  const opts = { config: { auth: 'none' as const } };
  const withForm = (fields: Record<string, ReturnType<typeof text>>) => ({
    ...opts,
    schema: { body: formSchema(fields) },
  });

  app.get<{ Querystring: { flow?: string } }>(
    IDENTITY_PAGE_PATH,
    { ...opts, schema: { querystring: { type: 'object', properties: { flow: text(128) } } } },
    async (req, reply) => {
      const flowId = typeof req.query.flow === 'string' ? req.query.flow : '';
      const flow = openFlow(ctx, flowId);
      if (!flow) return staleFlow(reply);
      return chooserPage(ctx, reply, flowId, flow, { name: '', email: '', error: null });
    },
  );

  app.post<{ Body: FormBody }>(
    `${IDENTITY_PAGE_PATH}/choose`,
    withForm({ user_id: text(128) }),
    async (req, reply) => {
      const flow = openFlow(ctx, field(req.body, 'flow', 128));
      const user = getUser(ctx.db, field(req.body, 'user_id', 128));
      if (!flow || !user || !finishFlow(ctx, flow.id_hash)) return staleFlow(reply);
      return finish(reply, flow, { ticket: issueTicket(ctx, user.id, flow.challenge) });
    },
  );

  app.post<{ Body: FormBody }>(
    `${IDENTITY_PAGE_PATH}/create`,
    withForm({ name: text(200), email: text(320) }),
    async (req, reply) => {
      const flowId = field(req.body, 'flow', 128);
      const flow = openFlow(ctx, flowId);
      if (!flow) return staleFlow(reply);
      const typed = { name: field(req.body, 'name'), email: field(req.body, 'email') };
      const name = cleanName(typed.name);
      if (!name)
        return chooserPage(ctx, reply, flowId, flow, { ...typed, error: 'Имя — от 2 до 20 символов.' }, 400);
      let email: string | null = null;
      if (typed.email.trim()) {
        email = cleanEmail(typed.email);
        if (!email)
          return chooserPage(ctx, reply, flowId, flow, { ...typed, error: 'Проверьте адрес почты.' }, 400);
      }
      if (!finishFlow(ctx, flow.id_hash)) return staleFlow(reply);
      // The same address finds the account that already has it, as the real providers do.
      const user =
        (email && findUserByEmail(ctx.db, email)) || createUser(ctx.db, { name, email, now: ctx.now() });
      return finish(reply, flow, { ticket: issueTicket(ctx, user.id, flow.challenge) });
    },
  );

  app.post<{ Body: FormBody }>(`${IDENTITY_PAGE_PATH}/cancel`, withForm({}), async (req, reply) => {
    const flow = openFlow(ctx, field(req.body, 'flow', 128));
    if (!flow || !finishFlow(ctx, flow.id_hash)) return staleFlow(reply);
    return finish(reply, flow, { error: 'cancelled' });
  });
}
