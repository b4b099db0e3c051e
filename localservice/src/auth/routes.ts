// Signing in: the app's PKCE flow, the ticket exchange and the local identity page's forms.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import {
  checkAccountName,
  cleanEmail,
  createUser,
  findUserByEmail,
  getUser,
  grantConsent,
  listAccounts,
  SIGN_UP_NAME_RULE,
  userJson,
} from '../users/index.ts';
import { bodySchema } from '../validators.ts';
import { chooserPage, finishPage, staleFlowPage, type ChooserForm } from './identity-page.ts';
import {
  challengeWellFormed,
  IDENTITY_PAGE_PATH,
  isProvider,
  returnUrlAllowed,
  verifierMatches,
  verifierWellFormed,
} from './rules.ts';
import {
  claimTicket,
  createFlow,
  finishFlow,
  issueAccessToken,
  issueTicket,
  openFlow,
  type FlowRow,
} from './store.ts';

const LOCAL_ACCOUNTS_SHOWN = 12;

type FormBody = Record<string, unknown> | undefined;

const field = (body: FormBody, name: string, max = 512): string => {
  const v = body?.[name];
  return typeof v === 'string' ? v.slice(0, max) : '';
};

const text = (maxLength: number) => ({ type: 'string', maxLength }) as const;

export function registerSignIn(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const open = { config: { auth: 'none' as const } };

  app.post<{ Params: { provider: string }; Body: { app_challenge: string; return_url?: string } }>(
    '/zeyo-api/auth/oauth/:provider/start',
    {
      ...open,
      schema: {
        params: { type: 'object', properties: { provider: text(32) } },
        body: bodySchema({ app_challenge: text(128), return_url: text(2048) }, ['app_challenge']),
      },
    },
    async (req) => {
      const provider = req.params.provider;
      if (!isProvider(provider)) throw notFound('Такого способа входа нет.');
      const { app_challenge: challenge, return_url: returnUrl } = req.body;
      if (!challengeWellFormed(challenge)) {
        throw badRequest('Некорректный код проверки входа: ожидается SHA-256 в base64url.');
      }
      if (returnUrl !== undefined && !returnUrlAllowed(returnUrl, ctx.origin, ctx.settings.corsOrigins)) {
        throw badRequest('Адрес возврата после входа не разрешён.');
      }
      const flowId = createFlow(db, { provider, challenge, returnUrl: returnUrl ?? null }, ctx.now());
      return { url: `${ctx.origin}${IDENTITY_PAGE_PATH}?flow=${encodeURIComponent(flowId)}` };
    },
  );

  app.post<{ Body: { ticket: string; app_verifier: string; dissemination_consent?: boolean } }>(
    '/zeyo-api/auth/oauth/redeem',
    {
      ...open,
      schema: {
        body: bodySchema(
          { ticket: text(256), app_verifier: text(256), dissemination_consent: { type: 'boolean' } },
          ['ticket', 'app_verifier'],
        ),
      },
    },
    async (req) => {
      const { ticket, app_verifier: verifier, dissemination_consent: consent } = req.body;
      if (!verifierWellFormed(verifier)) {
        throw badRequest('Некорректный код проверки входа. Начните вход заново.');
      }
      const now = ctx.now();
      const issued = claimTicket(db, ticket, now);
      if (!issued) throw badRequest('Ссылка для входа устарела или уже использована. Войдите ещё раз.');
      if (!verifierMatches(verifier, issued.challenge)) {
        throw badRequest('Проверка входа не прошла. Войдите ещё раз.');
      }
      if (consent === true) grantConsent(db, issued.user_id);
      const user = getUser(db, issued.user_id);
      if (!user) throw badRequest('Аккаунт не найден. Войдите ещё раз.');
      return { access_token: issueAccessToken(db, user.id, now), user: userJson(user, ctx.origin) };
    },
  );

  registerIdentityPage(app, ctx);
}

/** The stand-in's replacement for the identity providers' pages. */
function registerIdentityPage(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const withForm = (fields: Record<string, ReturnType<typeof text>>) => ({
    config: { auth: 'none' as const },
    schema: { body: bodySchema({ flow: text(128), ...fields }, ['flow']) },
  });
  const flowOf = (id: string) => openFlow(db, id, ctx.now());
  const finishOnce = (flow: FlowRow) => finishFlow(db, flow.id_hash, ctx.now());
  const chooser = (
    reply: Parameters<typeof chooserPage>[0],
    flowId: string,
    flow: FlowRow,
    form: ChooserForm,
  ) =>
    chooserPage(
      reply,
      {
        origin: ctx.origin,
        flowId,
        provider: flow.provider,
        demo: listAccounts(db, { demo: true }),
        local: listAccounts(db, { demo: false, limit: LOCAL_ACCOUNTS_SHOWN }),
        form,
      },
      form.error ? 400 : 200,
    );

  app.get<{ Querystring: { flow?: string } }>(
    IDENTITY_PAGE_PATH,
    {
      config: { auth: 'none' },
      schema: { querystring: { type: 'object', properties: { flow: text(128) } } },
    },
    async (req, reply) => {
      const flowId = typeof req.query.flow === 'string' ? req.query.flow : '';
      const flow = flowOf(flowId);
      if (!flow) return staleFlowPage(reply);
      return chooser(reply, flowId, flow, { name: '', email: '', error: null });
    },
  );

  app.post<{ Body: FormBody }>(
    `${IDENTITY_PAGE_PATH}/choose`,
    withForm({ user_id: text(128) }),
    async (req, reply) => {
      const flow = flowOf(field(req.body, 'flow', 128));
      const user = getUser(db, field(req.body, 'user_id', 128));
      if (!flow || !user || !finishOnce(flow)) return staleFlowPage(reply);
      return finishPage(reply, flow.return_url, {
        ticket: issueTicket(db, user.id, flow.challenge, ctx.now()),
      });
    },
  );

  app.post<{ Body: FormBody }>(
    `${IDENTITY_PAGE_PATH}/create`,
    withForm({ name: text(200), email: text(320) }),
    async (req, reply) => {
      const flowId = field(req.body, 'flow', 128);
      const flow = flowOf(flowId);
      if (!flow) return staleFlowPage(reply);
      const typed = { name: field(req.body, 'name'), email: field(req.body, 'email') };
      const name = checkAccountName(typed.name, SIGN_UP_NAME_RULE);
      if (!name.ok) return chooser(reply, flowId, flow, { ...typed, error: name.reason });
      let email: string | null = null;
      if (typed.email.trim()) {
        email = cleanEmail(typed.email);
        if (!email) return chooser(reply, flowId, flow, { ...typed, error: 'Проверьте адрес почты.' });
      }
      if (!finishOnce(flow)) return staleFlowPage(reply);
      // The same address finds the account that already has it, as the real providers do.
      const user =
        (email && findUserByEmail(db, email)) || createUser(db, { name: name.name, email, now: ctx.now() });
      return finishPage(reply, flow.return_url, {
        ticket: issueTicket(db, user.id, flow.challenge, ctx.now()),
      });
    },
  );

  app.post<{ Body: FormBody }>(`${IDENTITY_PAGE_PATH}/cancel`, withForm({}), async (req, reply) => {
    const flow = flowOf(field(req.body, 'flow', 128));
    if (!flow || !finishOnce(flow)) return staleFlowPage(reply);
    return finishPage(reply, flow.return_url, { error: 'cancelled' });
  });
}
