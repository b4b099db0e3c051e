// Signing in: desktop with a proof key, the browser, accounts made on the identity page, expiry.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  api,
  call,
  DEV_ORIGIN,
  flowOf,
  form,
  hasCyrillic,
  pkcePair,
  startTestService,
  ticketFromPage,
  type TestService,
} from '../helpers.ts';

let svc: TestService;
before(async () => {
  svc = await startTestService();
});
after(() => svc.stop());

const start = (body: Record<string, unknown>, provider = 'yandex') =>
  call('POST', api(svc, `auth/oauth/${provider}/start`), { body });
const choose = (url: string, userId: string) =>
  call('POST', `${svc.origin}/zeyo-auth/local/choose`, form({ flow: flowOf(url), user_id: userId }));
const redeem = (ticket: string, verifier: string) =>
  call('POST', api(svc, 'auth/oauth/redeem'), {
    body: { ticket, app_verifier: verifier, dissemination_consent: true },
  });

describe('desktop sign-in with a proof key', () => {
  it('goes from start through the identity page to a token that works', async () => {
    const { verifier, challenge } = pkcePair();
    const started = await start({ app_challenge: challenge });
    assert.equal(started.status, 200);
    assert.ok(started.json.url.startsWith(`${svc.origin}/zeyo-auth/local?flow=`));

    const pageHtml = await call('GET', started.json.url);
    assert.equal(pageHtml.status, 200);
    for (const text of [
      'Локальный вход',
      'Войти как Аня',
      'Войти как Марк',
      'Создать аккаунт и войти',
      'Отмена',
    ]) {
      assert.ok(pageHtml.text.includes(text), text);
    }

    const done = await choose(started.json.url, 'demo-anya');
    assert.equal(done.status, 200);
    assert.match(done.text, /Открыть «Кинолад»/);
    const ticket = ticketFromPage(done.text);

    const session = await redeem(ticket, verifier);
    assert.equal(session.status, 200);
    assert.equal(session.json.user.id, 'demo-anya');
    assert.equal(session.json.user.name, 'Аня');
    assert.equal(session.json.user.profile_completed, true);
    assert.match(session.json.user.avatar_url, /^http:\/\/127\.0\.0\.1:\d+\/zeyo-media\/avatars\//);

    const me = await call('GET', api(svc, 'auth/me'), { token: session.json.access_token });
    assert.equal(me.status, 200);
    assert.deepEqual(me.json, session.json.user);

    const pic = await call('GET', session.json.user.avatar_url);
    assert.equal(pic.status, 200);
    assert.equal(pic.headers['content-type'], 'image/svg+xml');
  });

  it('refuses a wrong verifier and burns the ticket, and refuses a reused ticket', async () => {
    const { verifier, challenge } = pkcePair();
    const started = await start({ app_challenge: challenge });
    const ticket = ticketFromPage((await choose(started.json.url, 'demo-mark')).text);

    const wrong = await redeem(ticket, pkcePair().verifier);
    assert.equal(wrong.status, 400);
    assert.ok(hasCyrillic(wrong.json.detail));
    assert.equal((await redeem(ticket, verifier)).status, 400, 'the right verifier after a wrong one');

    const again = await start({ app_challenge: challenge });
    const ticket2 = ticketFromPage((await choose(again.json.url, 'demo-mark')).text);
    assert.equal((await redeem(ticket2, verifier)).status, 200);
    const reused = await redeem(ticket2, verifier);
    assert.equal(reused.status, 400);
    assert.ok(hasCyrillic(reused.json.detail));
  });

  it('finishes a flow only once', async () => {
    const started = await start({ app_challenge: pkcePair().challenge });
    assert.equal((await choose(started.json.url, 'demo-liza')).status, 200);
    const second = await choose(started.json.url, 'demo-timur');
    assert.equal(second.status, 400);
    assert.match(second.text, /Ссылка для входа устарела/);
    assert.equal((await call('GET', started.json.url)).status, 400);
  });

  it('cancel ends at the app link with error=cancelled', async () => {
    const started = await start({ app_challenge: pkcePair().challenge });
    const res = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/cancel`,
      form({ flow: flowOf(started.json.url) }),
    );
    assert.equal(res.status, 200);
    assert.ok(res.text.includes('href="zeyo://auth?error=cancelled"'));
  });
});

describe('browser sign-in', () => {
  it('redirects back to return_url with the ticket, keeping its query', async () => {
    const { verifier, challenge } = pkcePair();
    const started = await start(
      { app_challenge: challenge, return_url: `${DEV_ORIGIN}/join?code=ABC123` },
      'vk',
    );
    const res = await choose(started.json.url, 'demo-timur');
    assert.equal(res.status, 303);
    const back = new URL(res.headers.location!);
    assert.equal(back.origin, DEV_ORIGIN);
    assert.equal(back.pathname, '/join');
    assert.equal(back.searchParams.get('code'), 'ABC123');
    assert.equal((await redeem(back.searchParams.get('ticket')!, verifier)).json.user.id, 'demo-timur');
  });

  it('redirects with error=cancelled on cancel, also on the service own origin', async () => {
    const started = await start({ app_challenge: pkcePair().challenge, return_url: `${svc.origin}/app` });
    const res = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/cancel`,
      form({ flow: flowOf(started.json.url) }),
    );
    assert.equal(res.status, 303);
    assert.equal(res.headers.location, `${svc.origin}/app?error=cancelled`);
  });

  it('refuses return addresses elsewhere and bad start requests', async () => {
    const challenge = pkcePair().challenge;
    const cases: [string, Record<string, unknown>, number][] = [
      ['foreign site', { app_challenge: challenge, return_url: 'https://evil.example/app' }, 400],
      [
        'look-alike host',
        { app_challenge: challenge, return_url: 'http://127.0.0.1:5173.evil.example/' },
        400,
      ],
      ['script address', { app_challenge: challenge, return_url: 'javascript:alert(1)' }, 400],
      ['credentials in address', { app_challenge: challenge, return_url: 'http://x@127.0.0.1:5173/' }, 400],
      ['not a URL', { app_challenge: challenge, return_url: '/app' }, 400],
      ['plain challenge', { app_challenge: 'plain-text-challenge' }, 400],
      ['missing challenge', {}, 400],
    ];
    for (const [name, body, status] of cases) {
      const res = await start(body);
      assert.equal(res.status, status, name);
      assert.ok(hasCyrillic(res.json.detail), name);
    }
    assert.equal((await start({ app_challenge: challenge }, 'google')).status, 404);
  });
});

describe('accounts made on the identity page', () => {
  it('creates an unfinished account and finds it again by its address', async () => {
    const { verifier, challenge } = pkcePair();
    const started = await start({ app_challenge: challenge });
    const created = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/create`,
      form({ flow: flowOf(started.json.url), name: '  Новый   Гость ', email: 'Guest@Example.org' }),
    );
    const user = (await redeem(ticketFromPage(created.text), verifier)).json.user;
    assert.equal(user.name, 'Новый Гость');
    assert.equal(user.email, 'guest@example.org');
    assert.equal(user.profile_completed, false);
    assert.equal(user.username, null);

    const p2 = pkcePair();
    const again = await start({ app_challenge: p2.challenge });
    const found = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/create`,
      form({ flow: flowOf(again.json.url), name: 'Другое имя', email: 'guest@example.org' }),
    );
    assert.equal((await redeem(ticketFromPage(found.text), p2.verifier)).json.user.id, user.id);
  });

  it('shows the error and keeps what was typed when the name is bad', async () => {
    const started = await start({ app_challenge: pkcePair().challenge });
    const res = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/create`,
      form({ flow: flowOf(started.json.url), name: 'Я', email: 'kept@example.org' }),
    );
    assert.equal(res.status, 400);
    assert.match(res.text, /role="alert">Имя — от 2 до 20 символов/);
    assert.match(res.text, /value="kept@example.org"/);
    // The flow stays open, so the person can fix the name and go on.
    assert.equal((await choose(started.json.url, 'demo-anya')).status, 200);
  });

  it('escapes what people typed', async () => {
    const started = await start({ app_challenge: pkcePair().challenge });
    const res = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/create`,
      form({ flow: flowOf(started.json.url), name: 'x', email: '"><script>alert(1)</script>' }),
    );
    assert.ok(!res.text.includes('<script>alert(1)'));
    assert.ok(res.text.includes('&quot;&gt;&lt;script&gt;'));
  });
});

describe('expiry', () => {
  it('refuses a ticket after 5 minutes and a flow after 15', async () => {
    let now = Date.now();
    const clocked = await startTestService({ now: () => new Date(now) });
    try {
      const { verifier, challenge } = pkcePair();
      const begin = () =>
        call('POST', api(clocked, 'auth/oauth/yandex/start'), { body: { app_challenge: challenge } });
      const pick = (url: string) =>
        call(
          'POST',
          `${clocked.origin}/zeyo-auth/local/choose`,
          form({ flow: flowOf(url), user_id: 'demo-anya' }),
        );

      const ticket = ticketFromPage((await pick((await begin()).json.url)).text);
      now += 5 * 60_000 + 1000;
      const late = await call('POST', api(clocked, 'auth/oauth/redeem'), {
        body: { ticket, app_verifier: verifier },
      });
      assert.equal(late.status, 400);

      const flowUrl = (await begin()).json.url;
      now += 14 * 60_000;
      assert.equal((await call('GET', flowUrl)).status, 200);
      now += 2 * 60_000;
      assert.equal((await call('GET', flowUrl)).status, 400);
      assert.equal((await pick(flowUrl)).status, 400);
    } finally {
      await clocked.stop();
    }
  });
});
