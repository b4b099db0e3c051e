// Accounts over HTTP: tokens and bans, and the profile.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { api, call, control, hasCyrillic, signIn, startTestService, type TestService } from '../helpers.ts';

let svc: TestService;
before(async () => {
  svc = await startTestService();
});
after(() => svc.stop());

const PNG_1PX = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

/** A fresh account made on the identity page, signed in: unfinished profile. */
async function newAccount(name: string) {
  const { createUser } = await import('../../src/users/store.ts');
  const user = createUser(svc.ctx.db, { name, email: null, now: new Date() });
  return (await signIn(svc, user.id)).access_token;
}

const patchMe = (token: string, body: unknown) => call('PATCH', api(svc, 'users/me'), { token, body });

describe('tokens and bans', () => {
  it('answers 401 for a missing, unknown or revoked token', async () => {
    const { access_token: token, user } = await signIn(svc, 'demo-liza');
    assert.equal((await call('GET', api(svc, 'auth/me'), { token })).status, 200);
    assert.equal((await call('GET', api(svc, 'auth/me'))).status, 401);
    assert.equal((await call('GET', api(svc, 'auth/me'), { token: 'not-a-token' })).status, 401);

    const revoked = await control(svc, 'revoke-tokens', { user_id: user.id });
    assert.equal(revoked.json.revoked >= 1, true);
    const res = await call('GET', api(svc, 'auth/me'), { token });
    assert.equal(res.status, 401);
    assert.ok(hasCyrillic(res.json.detail));
    // The health address never cares about tokens.
    assert.equal((await call('GET', api(svc, 'health'), { token })).status, 200);
  });

  it('answers 403 account_banned on every call while the ban lasts', async () => {
    const { access_token: token, user } = await signIn(svc, 'demo-timur');
    const until = new Date(Date.now() + 3600_000).toISOString();
    const cases: [string | null, number, string | null | undefined][] = [
      [until, 403, until],
      [null, 403, null],
      [new Date(Date.now() - 1000).toISOString(), 200, undefined],
    ];
    for (const [banUntil, status, reported] of cases) {
      assert.equal((await control(svc, 'ban', { user_id: user.id, until: banUntil })).status, 204);
      for (const [method, path] of [
        ['GET', 'auth/me'],
        ['GET', 'auth/username-available?username=somebody'],
        ['POST', 'auth/me/dissemination-consent'],
      ]) {
        const res = await call(method, api(svc, path), { token });
        assert.equal(res.status, status, `${banUntil} ${path}`);
        if (status === 403)
          assert.deepEqual(res.json.detail, { code: 'account_banned', banned_until: reported });
      }
    }
    assert.equal((await control(svc, 'ban', { user_id: 'nobody', until: null })).status, 404);
    assert.equal((await control(svc, 'ban', { user_id: user.id, until: 'tomorrow' })).status, 400);
  });
});

describe('profile', () => {
  it('completes a profile with name, tag, birth date and picture', async () => {
    const token = await newAccount('Пробный');
    const res = await patchMe(token, {
      name: '  Новое   имя ',
      username: '@Probe.User_1',
      birth_date: '2000-02-29',
      avatar_base64: `data:image/png;base64,${PNG_1PX.toString('base64')}`,
    });
    assert.equal(res.status, 200, res.text);
    assert.equal(res.json.name, 'Новое имя');
    assert.equal(res.json.username, 'probe.user_1');
    assert.equal(res.json.birth_date, '2000-02-29');
    assert.equal(res.json.profile_completed, true);
    const pic = await call('GET', res.json.avatar_url);
    assert.equal(pic.headers['content-type'], 'image/png');
    assert.equal(pic.headers['x-content-type-options'], 'nosniff');

    const removed = await patchMe(token, { avatar_base64: null });
    assert.equal(removed.json.avatar_url, null);
    assert.equal((await call('GET', res.json.avatar_url)).status, 404);
  });

  it('refuses bad fields with a Russian detail and changes nothing', async () => {
    const token = await newAccount('Проверка');
    const eightYearsAgoTomorrow = new Date();
    eightYearsAgoTomorrow.setUTCFullYear(eightYearsAgoTomorrow.getUTCFullYear() - 8);
    eightYearsAgoTomorrow.setUTCDate(eightYearsAgoTomorrow.getUTCDate() + 1);
    const cases: [string, unknown, number][] = [
      ['not a real date', { birth_date: '2001-02-29' }, 400],
      ['too young', { birth_date: eightYearsAgoTomorrow.toISOString().slice(0, 10) }, 400],
      ['before 1900', { birth_date: '1899-12-31' }, 400],
      ['dotted date', { birth_date: '01.02.2000' }, 400],
      ['one-letter name', { name: 'Я' }, 400],
      ['long name', { name: 'Я'.repeat(21) }, 400],
      ['tag with a space', { username: 'a b!' }, 400],
      ['short tag', { username: 'ab' }, 400],
      ['reserved tag', { username: 'admin' }, 400],
      ['taken tag', { username: 'anya' }, 409],
      ['taken tag with a Cyrillic а', { username: '\u0430nya' }, 409],
      ['reserved tag with a Cyrillic а', { username: '\u0430dmin' }, 400],
      ['reserved tag with a Greek ο', { username: 'zey\u03bf' }, 400],
      ['text as a picture', { avatar_base64: Buffer.from('<svg onload=alert(1)>').toString('base64') }, 400],
      ['not base64', { avatar_base64: 'data:image/png;base64,@@@@' }, 400],
      [
        'picture over 4 MiB',
        { avatar_base64: Buffer.alloc(4 * 1024 * 1024 + 10, 0xff).toString('base64') },
        413,
      ],
      ['unknown field', { bio: 'hi' }, 400],
      ['wrong type', { name: 42 }, 400],
      // A good field beside a bad one must not be saved either.
      ['good name, bad date', { name: 'Сохранится ли', birth_date: '2001-13-01' }, 400],
    ];
    for (const [name, body, status] of cases) {
      const res = await patchMe(token, body);
      assert.equal(res.status, status, name);
      assert.ok(hasCyrillic(res.json.detail), `${name}: ${res.text}`);
    }
    const me = (await call('GET', api(svc, 'auth/me'), { token })).json;
    assert.equal(me.name, 'Проверка');
    assert.equal(me.birth_date, null);
    assert.equal(me.profile_completed, false);
  });

  it('tells whether a tag is free', async () => {
    const { access_token: token } = await signIn(svc, 'demo-mark');
    const cases: [string, boolean][] = [
      ['mark', true], // one's own tag
      ['@MARK', true],
      ['m\u0430rk', true], // one's own, in look-alike letters
      ['anya', false],
      ['\u0430ny\u0430', false], // Cyrillic а twice
      ['\u0455upport', false], // Cyrillic ѕ
      ['a!', false],
      ['свободный_тег', true],
      ['support', false],
    ];
    for (const [tag, available] of cases) {
      const res = await call('GET', api(svc, `auth/username-available?username=${encodeURIComponent(tag)}`), {
        token,
      });
      assert.equal(res.status, 200);
      assert.equal(res.json.available, available, tag);
      assert.equal(res.json.reason === null, available, tag);
      if (!available) assert.ok(hasCyrillic(res.json.reason));
    }
    assert.equal((await call('GET', api(svc, 'auth/username-available'), { token })).status, 400);
  });

  it('records consent and deletes the account with its tokens', async () => {
    const token = await newAccount('Уходящий');
    const consent = await call('POST', api(svc, 'auth/me/dissemination-consent'), { token });
    assert.equal(consent.json.dissemination_consent, true);
    const del = await call('DELETE', api(svc, 'auth/me'), { token });
    assert.equal(del.status, 204);
    assert.equal(del.text, '');
    assert.equal((await call('GET', api(svc, 'auth/me'), { token })).status, 401);
    const left = svc.ctx.db.prepare('SELECT COUNT(*) AS n FROM users WHERE id = ?').get(consent.json.id) as {
      n: number;
    };
    assert.equal(left.n, 0);
  });
});
