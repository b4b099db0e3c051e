// What every call shares: CORS, socket upgrades, paths aimed around the checks, bad input, pages and test switches.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import {
  api,
  APP_ORIGIN,
  call,
  control,
  DEV_ORIGIN,
  hasCyrillic,
  signIn,
  startTestService,
  type TestService,
} from '../helpers.ts';

let svc: TestService;
before(async () => {
  svc = await startTestService({
    extend: (_app, ctx) =>
      ctx.sockets.route('/zeyo-api/ws/echo', 'required', (socket) => ({
        message: (text) => socket.send({ type: 'ECHO', payload: { text } }),
      })),
  });
});
after(() => svc.stop());

describe('CORS', () => {
  it('answers preflights only for the app and dev origins', async () => {
    const cases: [string, number][] = [
      [APP_ORIGIN, 204],
      [DEV_ORIGIN, 204],
      ['http://localhost:5173', 403],
      ['https://evil.example', 403],
      ['null', 403],
    ];
    for (const [origin, status] of cases) {
      const res = await call('OPTIONS', api(svc, 'users/me'), {
        headers: {
          origin,
          'access-control-request-method': 'PATCH',
          'access-control-request-headers': 'authorization,content-type',
        },
      });
      assert.equal(res.status, status, origin);
      if (status === 204) {
        assert.equal(res.headers['access-control-allow-origin'], origin);
        assert.match(String(res.headers['access-control-allow-headers']), /Authorization/);
        assert.match(String(res.headers['access-control-allow-headers']), /Content-Type/);
        assert.match(String(res.headers['access-control-allow-methods']), /PATCH/);
      } else {
        assert.equal(res.headers['access-control-allow-origin'], undefined, origin);
      }
    }
  });

  it('lets allowed origins read answers, errors included, and nobody else', async () => {
    const ok = await call('GET', api(svc, 'health'), { headers: { origin: APP_ORIGIN } });
    assert.equal(ok.headers['access-control-allow-origin'], APP_ORIGIN);
    const unauthorised = await call('GET', api(svc, 'auth/me'), { headers: { origin: DEV_ORIGIN } });
    assert.equal(unauthorised.status, 401);
    assert.equal(unauthorised.headers['access-control-allow-origin'], DEV_ORIGIN);
    const foreign = await call('GET', api(svc, 'health'), { headers: { origin: 'https://evil.example' } });
    assert.equal(foreign.headers['access-control-allow-origin'], undefined);
  });
});

describe('WebSocket upgrades', () => {
  const open = (path: string, origin?: string) =>
    new Promise<{ ws?: WebSocket; status?: number }>((resolve) => {
      const ws = new WebSocket(`${svc.origin.replace('http', 'ws')}${path}`, origin ? { origin } : {});
      ws.on('open', () => resolve({ ws }));
      ws.on('unexpected-response', (_req, res) => resolve({ status: res.statusCode }));
      ws.on('error', () => resolve({}));
    });

  it('checks the origin, the path and the token before upgrading', async () => {
    const { access_token: token } = await signIn(svc);
    const path = `/zeyo-api/ws/echo?token=${encodeURIComponent(token)}`;
    const cases: [string, string | undefined, number | 'open'][] = [
      [path, 'https://evil.example', 403],
      [path, 'http://localhost:5173', 403],
      [path, APP_ORIGIN, 'open'],
      [path, DEV_ORIGIN, 'open'],
      [path, svc.origin, 'open'],
      ['/zeyo-api/ws/echo?token=wrong', APP_ORIGIN, 401],
      ['/zeyo-api/ws/echo', APP_ORIGIN, 401],
      [`/zeyo-api/ws/nothing?token=${token}`, APP_ORIGIN, 404],
    ];
    for (const [p, origin, expected] of cases) {
      const res = await open(p, origin);
      if (expected === 'open') {
        assert.ok(res.ws, `${origin} should open`);
        res.ws.close();
      } else {
        assert.equal(res.status, expected, `${p} from ${origin}`);
      }
    }
  });

  it('drops every socket on the test switch', async () => {
    const { access_token: token } = await signIn(svc);
    const { ws } = await open(`/zeyo-api/ws/echo?token=${token}`, APP_ORIGIN);
    assert.ok(ws);
    const echoed = new Promise((r) => ws.once('message', (m) => r(JSON.parse(m.toString()).payload.text)));
    ws.send('привет');
    assert.equal(await echoed, 'привет');
    const closed = new Promise<number>((r) => ws.once('close', (code) => r(code)));
    const res = await control(svc, 'faults', { drop_sockets: true });
    assert.equal(res.json.dropped_sockets, 1);
    assert.equal(await closed, 1006);
  });
});

describe('requests aimed around the checks', () => {
  it('decides on sign-in by the decoded path, and answers 400 to a path that cannot be decoded', async () => {
    const { access_token: token, user } = await signIn(svc, 'demo-liza');
    const cases: [string, string | undefined, number][] = [
      ['/%7Aeyo-api/auth/me', token, 200],
      ['/%7Aeyo-api/auth/me', undefined, 401],
      ['/zeyo%2Dapi/auth/me', token, 200],
      ['/zeyo-api/%61uth/me', token, 200],
      ['/%E0%A4%A/zeyo-api/auth/me', token, 400],
      ['/zeyo-api/%ZZ', token, 400],
    ];
    for (const [p, tok, status] of cases) {
      const res = await call('GET', `${svc.origin}${p}`, { token: tok });
      assert.equal(res.status, status, `${p} ${tok ? 'with' : 'without'} a token`);
      if (status === 200) assert.equal(res.json.id, user.id, p);
      else assert.ok(hasCyrillic(res.json?.detail), `${p}: ${res.text}`);
    }
    // A ban holds on every spelling of the path.
    await control(svc, 'ban', { user_id: user.id, until: null });
    const banned = await call('GET', `${svc.origin}/%7Aeyo-api/auth/me`, { token });
    assert.equal(banned.status, 403);
    assert.equal(banned.json.detail.code, 'account_banned');
    // Test faults too are matched on the decoded path.
    await control(svc, 'faults', { path_prefix: 'health', count: 1 });
    assert.equal((await call('GET', `${svc.origin}/%7Aeyo-api/health`)).status, 503);
  });

  it('answers only under its own host names, so a name rebound to this machine gets nothing', async () => {
    const port = new URL(svc.origin).port;
    const rebound = `rebound.example:${port}`;
    const hosts: [string, number][] = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      [`LOCALHOST:${port}`, 200],
      [`[::1]:${port}`, 200],
      [rebound, 421],
      [`127.0.0.1:${Number(port) + 1}`, 421],
      ['127.0.0.1', 421],
    ];
    for (const [host, status] of hosts) {
      const res = await call('GET', api(svc, 'health'), { headers: { host } });
      assert.equal(res.status, status, host);
      if (status !== 200) assert.ok(hasCyrillic(res.json.detail), host);
    }
    // The rebound page counts as its own origin; neither a preflight nor a socket lets it through.
    const preflight = await call('OPTIONS', api(svc, 'auth/me'), {
      headers: { host: rebound, origin: `http://${rebound}`, 'access-control-request-method': 'GET' },
    });
    assert.notEqual(preflight.status, 204);
    const { access_token: token } = await signIn(svc, 'demo-mark');
    const ws = new WebSocket(`${svc.origin.replace('http', 'ws')}/zeyo-api/ws/echo?token=${token}`, {
      headers: { host: rebound },
      origin: `http://${rebound}`,
    });
    const outcome = await new Promise<number | 'open'>((resolve) => {
      ws.on('open', () => resolve('open'));
      ws.on('unexpected-response', (_req, res) => resolve(res.statusCode ?? 0));
      ws.on('error', () => resolve(0));
    });
    assert.equal(outcome, 421);
  });
});

describe('bad input', () => {
  it('answers 400 with a Russian detail and keeps working', async () => {
    const redeem = api(svc, 'auth/oauth/redeem');
    const json = { 'content-type': 'application/json' };
    const cases: [string, Parameters<typeof call>[2], number][] = [
      ['broken JSON', { headers: json, raw: '{"ticket": ' }, 400],
      ['empty JSON body', { headers: json, raw: '' }, 400],
      ['array body', { body: ['ticket'] }, 400],
      ['string body', { body: 'ticket' }, 400],
      ['missing fields', { body: {} }, 400],
      ['wrong types', { body: { ticket: 5, app_verifier: true } }, 400],
      ['extra field', { body: { ticket: 'a', app_verifier: 'b'.repeat(43), admin: true } }, 400],
      ['overlong ticket', { body: { ticket: 'a'.repeat(10_000), app_verifier: 'b'.repeat(43) } }, 400],
      ['verifier with bad characters', { body: { ticket: 'a', app_verifier: '<'.repeat(50) } }, 400],
      ['unknown ticket', { body: { ticket: 'a', app_verifier: 'b'.repeat(43) } }, 400],
      ['plain text', { headers: { 'content-type': 'text/plain' }, raw: 'hello' }, 400],
      ['form data', { headers: { 'content-type': 'multipart/form-data; boundary=x' }, raw: '--x--' }, 415],
      ['body over the limit', { headers: json, raw: `{"ticket":"${'a'.repeat(1024 * 1024 + 10)}"}` }, 413],
      [
        'sql in a field',
        { body: { ticket: "' OR 1=1; DROP TABLE users; --", app_verifier: 'b'.repeat(43) } },
        400,
      ],
    ];
    for (const [name, opts, status] of cases) {
      const res = await call('POST', redeem, opts);
      assert.equal(res.status, status, name);
      assert.ok(hasCyrillic(res.json?.detail), `${name}: ${res.text}`);
    }
    const bad = await call('GET', api(svc, 'rooms/%E0%A4%A/invite-preview'));
    assert.equal(bad.status, 400);
    assert.equal((await call('GET', api(svc, 'health'))).status, 200);
    assert.equal((svc.ctx.db.prepare('SELECT COUNT(*) AS n FROM users').get() as { n: number }).n >= 4, true);
  });
});

describe('serving the interface and pages', () => {
  it('serves built files, falls back to index.html, and stays inside the build', async () => {
    const cases: [string, number, RegExp | null, string | null][] = [
      ['/', 200, /<div id="root">/, 'no-cache'],
      ['/app', 200, /<div id="root">/, 'no-cache'],
      ['/join?code=abc123', 200, /<div id="root">/, 'no-cache'],
      ['/room/ABC123', 200, /<div id="root">/, 'no-cache'],
      ['/assets/app-1a2b3c.js', 200, /console\.log/, 'public, max-age=31536000, immutable'],
      ['/favicon.svg', 200, /<svg/, 'no-cache'],
      ['/assets/missing.js', 404, null, null],
      ['/zeyo-api/no-such-call', 404, null, null],
      ['/zeyo-legal/missing.html', 404, null, null],
      ['/..%2fsecret.txt', 200, /<div id="root">/, null],
      ['/%2e%2e/secret.txt', 200, /<div id="root">/, null],
    ];
    for (const [p, status, body, cache] of cases) {
      const res = await call('GET', `${svc.origin}${p}`);
      assert.equal(res.status, status, p);
      if (body) assert.match(res.text, body, p);
      if (cache) assert.equal(res.headers['cache-control'], cache, p);
      assert.ok(!res.text.includes('outside the web root'), p);
    }
    assert.match(
      String((await call('GET', `${svc.origin}/assets/app-1a2b3c.js`)).headers['content-type']),
      /javascript/,
    );
  });

  it('has the four legal pages, marked as the local stand-in', async () => {
    for (const name of ['consent', 'dissemination', 'terms', 'privacy']) {
      const res = await call('GET', `${svc.origin}/zeyo-legal/${name}.html`);
      assert.equal(res.status, 200, name);
      assert.match(res.text, /локального сервиса разработки/);
    }
  });
});

describe('test switches', () => {
  it('fails a path for a number of calls, then lets it through', async () => {
    assert.equal(
      (await control(svc, 'faults', { path_prefix: 'health', status: 503, count: 2 })).status,
      200,
    );
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await call('GET', api(svc, 'health'))).status);
    assert.deepEqual(statuses, [503, 503, 200]);
  });

  it('delays a path, and clears faults on request', async () => {
    await control(svc, 'faults', { path_prefix: '/zeyo-api/health', delay_ms: 300 });
    const t0 = Date.now();
    assert.equal((await call('GET', api(svc, 'health'))).status, 200);
    assert.ok(Date.now() - t0 >= 290);
    await control(svc, 'faults', { path_prefix: 'auth/me' });
    assert.equal((await call('GET', api(svc, 'auth/me'))).status, 503);
    assert.equal((await control(svc, 'faults', undefined, 'DELETE')).status, 204);
    assert.equal((await call('GET', api(svc, 'auth/me'))).status, 401);
  });

  it('needs the secret, and does not exist without one', async () => {
    const body = { path_prefix: 'health' };
    const url = api(svc, '__test/faults');
    assert.equal((await call('POST', url, { body })).status, 403);
    assert.equal((await call('POST', url, { body, headers: { 'x-zeyo-test-secret': 'guess' } })).status, 403);
    const plain = await startTestService({ secret: null });
    try {
      assert.equal((await call('POST', api(plain, '__test/faults'), { body })).status, 404);
    } finally {
      await plain.stop();
    }
    assert.equal((await call('GET', api(svc, 'health'))).status, 200);
  });
});
