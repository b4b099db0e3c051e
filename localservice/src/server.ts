// The service put together: shared checks, the live services, and the features from one list.
import { Ajv } from 'ajv';
import Fastify, { type FastifyInstance, type FastifyReply } from 'fastify';
import type { AddressInfo } from 'node:net';
import { authenticate, installAuth } from './auth/guard.ts';
import { registerSignIn } from './auth/routes.ts';
import { pruneExpired } from './auth/store.ts';
import { registerAuthTestRoutes } from './auth/test-routes.ts';
import type { Settings } from './config.ts';
import type { AppContext } from './context.ts';
import { openDatabase, type Db } from './db/index.ts';
import { FaultBoard, sleep } from './fault-board.ts';
import { registerFaultTestRoutes } from './faults/test-routes.ts';
import { registerFriends } from './friends/routes.ts';
import { registerFriendsTestRoutes } from './friends/test-routes.ts';
import { installErrorHandler } from './http-errors.ts';
import { registerNotifications } from './notifications/routes.ts';
import { registerPrivacy } from './privacy/routes.ts';
import { registerSafety } from './safety/routes.ts';
import { registerCatalogue } from './catalogue/routes.ts';
import { registerCatalogueTestRoutes } from './catalogue/test-routes.ts';
import { registerInvites } from './invites/routes.ts';
import { registerInviteTestRoutes } from './invites/test-routes.ts';
import { registerEmbed } from './embed/routes.ts';
import { registerEmbedTestRoutes } from './embed/test-routes.ts';
import { registerEvenings } from './evenings/routes.ts';
import { registerEveningTestRoutes } from './evenings/test-routes.ts';
import { registerMedia } from './media/routes.ts';
import { originAllowed } from './origins.ts';
import { registerRooms } from './rooms/routes.ts';
import { installAnswerDelays, registerRoomTestRoutes } from './rooms/room/test-routes.ts';
import { registerWatchTestRoutes } from './rooms/watch/test-routes.ts';
import { BAD_PATH, installRequestChecks } from './request-checks.ts';
import { seedDemoWorld } from './seed.ts';
import { buildServices, type Services } from './services.ts';
import { testGuard } from './test-guard.ts';
import { registerUpdates } from './updates/routes.ts';
import { registerUpdateTestRoutes } from './updates/test-routes.ts';
import { registerAccount } from './users/routes.ts';
import { registerUserTestRoutes } from './users/test-routes.ts';
import { registerWeb } from './web/routes.ts';
import { SocketHub, type SocketLimits } from './ws-hub.ts';

export const JSON_BODY_LIMIT = 1024 * 1024;

/** One feature of the service: its routes, and the switches tests may use on it. */
export interface Feature {
  routes?(app: FastifyInstance, ctx: AppContext, services: Services): void;
  /** Hooks on the feature's own calls, installed just before its routes, only when the run has a test secret. */
  testHooks?(app: FastifyInstance, ctx: AppContext, services: Services): void;
  /** Registered only when the run has a test secret; guarded, and outside the sign-in check. */
  testRoutes?(app: FastifyInstance, ctx: AppContext, services: Services): void;
}

const FEATURES: Feature[] = [
  { routes: registerSignIn, testRoutes: registerAuthTestRoutes },
  { routes: registerAccount, testRoutes: registerUserTestRoutes },
  { routes: registerInvites, testRoutes: registerInviteTestRoutes },
  { routes: registerRooms, testHooks: installAnswerDelays, testRoutes: registerRoomTestRoutes },
  { routes: (app, ctx) => registerMedia(app, ctx) },
  { testRoutes: registerWatchTestRoutes },
  { routes: registerEvenings, testRoutes: registerEveningTestRoutes },
  { routes: registerEmbed, testRoutes: registerEmbedTestRoutes },
  { routes: registerCatalogue, testRoutes: registerCatalogueTestRoutes },
  { routes: registerSafety },
  { routes: registerFriends, testRoutes: registerFriendsTestRoutes },
  { routes: registerPrivacy },
  { routes: registerNotifications },
  { routes: registerUpdates, testRoutes: registerUpdateTestRoutes },
  { testRoutes: registerFaultTestRoutes },
  // The interface answers every path no other feature claims.
  { routes: registerWeb },
];

export interface BuildOptions {
  now?: () => Date;
  /** Later features hook their routes and sockets in here. */
  extend?: (app: FastifyInstance, ctx: AppContext) => void;
  /** Tighter socket limits, for tests that need them to bite quickly. */
  sockets?: Partial<SocketLimits>;
}

function installCors(app: FastifyInstance, ctx: AppContext): void {
  const allowed = ctx.settings.corsOrigins;
  app.addHook('onRequest', async (req, reply) => {
    const origin = req.headers.origin;
    if (origin === undefined) return;
    reply.header('Vary', 'Origin');
    if (allowed.includes(origin)) reply.header('Access-Control-Allow-Origin', origin);
  });
  // Preflight for any path: only the listed origins get an answer that lets them through.
  app.options('/*', { config: { auth: 'none' } }, async (req, reply) => {
    const origin = req.headers.origin;
    if (origin === undefined || !originAllowed(origin, req.headers, allowed)) {
      return reply.code(403).send({ detail: 'Запросы с этого адреса не разрешены.' });
    }
    return reply
      .code(204)
      .header('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE')
      .header('Access-Control-Allow-Headers', 'Authorization, Content-Type, Accept')
      .header('Access-Control-Max-Age', '600')
      .send();
  });
}

function installFaults(app: FastifyInstance, ctx: AppContext): void {
  app.addHook('onRequest', async (req, reply) => {
    if (req.method === 'OPTIONS' || req.decodedPath.startsWith('/zeyo-api/__test/')) return;
    const query = req.url.indexOf('?');
    const fault = ctx.faults.take(req.decodedPath + (query < 0 ? '' : req.url.slice(query)));
    if (!fault) return;
    if (fault.delayMs > 0) await sleep(fault.delayMs);
    if (fault.status !== null) {
      return reply.code(fault.status).send({ detail: 'Сервис временно недоступен. Попробуйте чуть позже.' });
    }
  });
}

/**
 * Bodies are checked strictly (a number is not a name); query strings and path parts are
 * text on the wire, so those may be read as numbers or booleans where a schema asks.
 */
function installValidation(app: FastifyInstance): void {
  const base = { allErrors: false, useDefaults: true, removeAdditional: false, strict: false } as const;
  const strict = new Ajv({ ...base, coerceTypes: false });
  const lenient = new Ajv({ ...base, coerceTypes: 'array' });
  app.setValidatorCompiler(({ schema, httpPart }) =>
    (httpPart === 'body' ? strict : lenient).compile(schema),
  );
}

/** Test switches live in one scope that answers only to loopback callers holding the run's secret. */
function installTestRoutes(app: FastifyInstance, ctx: AppContext, services: Services, secret: string): void {
  app.register(async (scope) => {
    scope.addHook('onRoute', (route) => {
      route.config = { ...route.config, auth: 'none' };
    });
    scope.addHook('onRequest', testGuard(secret));
    for (const feature of FEATURES) feature.testRoutes?.(scope, ctx, services);
  });
}

export function buildApp(ctx: AppContext, services: Services, options: BuildOptions = {}): FastifyInstance {
  const app = Fastify({
    logger: false,
    bodyLimit: JSON_BODY_LIMIT,
    // A path the router cannot decode.
    frameworkErrors: (_err, _req, reply) => void (reply as FastifyReply).code(400).send({ detail: BAD_PATH }),
  });
  installValidation(app);
  installErrorHandler(app);
  installRequestChecks(app, ctx);
  app.addContentTypeParser(
    'application/x-www-form-urlencoded',
    { parseAs: 'string', bodyLimit: 16 * 1024 },
    (_req, body, done) => done(null, Object.fromEntries(new URLSearchParams(body as string))),
  );
  installCors(app, ctx);
  installFaults(app, ctx);
  installAuth(app, ctx);

  app.get('/zeyo-api/health', { config: { auth: 'none' } }, async (_req, reply) => {
    reply.header('Cache-Control', 'no-store');
    return { status: 'ok' };
  });
  options.extend?.(app, ctx);
  const testing = Boolean(ctx.settings.testSecret);
  for (const feature of FEATURES) {
    if (testing) feature.testHooks?.(app, ctx, services);
    feature.routes?.(app, ctx, services);
  }
  if (ctx.settings.testSecret) installTestRoutes(app, ctx, services, ctx.settings.testSecret);
  app.setNotFoundHandler(async (_req, reply) => reply.code(404).send({ detail: 'Такого адреса нет.' }));
  return app;
}

export interface RunningService {
  app: FastifyInstance;
  ctx: AppContext;
  services: Services;
  origin: string;
  close(): Promise<void>;
}

/** Opens the data file, seeds it, and listens; port 0 picks a free port. */
export async function startService(settings: Settings, options: BuildOptions = {}): Promise<RunningService> {
  const db: Db = openDatabase(settings.dbPath);
  const now = options.now ?? (() => new Date());
  seedDemoWorld(db, now());
  pruneExpired(db, now());
  const ctx: AppContext = {
    db,
    settings,
    faults: new FaultBoard(),
    sockets: new SocketHub(options.sockets),
    origin: `http://${settings.host}:${settings.port}`,
    now,
  };
  const services = buildServices(ctx);
  const app = buildApp(ctx, services, options);
  ctx.sockets.attach(app.server, ctx, (token, mode) => authenticate(ctx, token, mode));
  try {
    await app.listen({ host: settings.host, port: settings.port });
  } catch (err) {
    db.close();
    throw err;
  }
  const addr = app.server.address() as AddressInfo;
  ctx.origin = `http://${settings.host}:${addr.port}`;
  return {
    app,
    ctx,
    services,
    origin: ctx.origin,
    async close() {
      ctx.sockets.closeAll();
      await app.close();
      db.close();
    },
  };
}
