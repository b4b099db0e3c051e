import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { checkDisplayName } from '../../src/validators.ts';
import {
  api,
  call,
  control,
  form,
  flowOf,
  hasCyrillic,
  pkcePair,
  signIn,
  startTestService,
  type TestService,
} from '../helpers.ts';

// Display names are shown to everyone else in a room or a profile: they must look like what they are.

const ACCOUNT = { min: 2, max: 20, rule: 'Ник — от 2 до 20 символов.' };
const ROOM = { min: 0, max: 64, cut: true, rule: 'Имя в комнате — до 64 символов.' };
const FAMILY = '👩‍👩‍👧‍👦';
const FLAG = '🇷🇺';

const graphemes = (s: string) => [...new Intl.Segmenter('ru', { granularity: 'grapheme' }).segment(s)].length;
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

describe('display name rules', () => {
  it('keeps ordinary names, emoji sequences and flags whole, counting what a reader sees', () => {
    const cases: [string, string][] = [
      ['  Аня   Петрова ', 'Аня Петрова'],
      [`${FAMILY} Семья`, `${FAMILY} Семья`],
      [FLAG.repeat(20), FLAG.repeat(20)],
      ['Системный Вася', 'Системный Вася'],
      ['Zoë', 'Zoë'],
    ];
    for (const [raw, name] of cases)
      assert.deepEqual(checkDisplayName(raw, ACCOUNT), { ok: true, name }, raw);
  });

  it('refuses control and direction characters, invisible names and names that pass for the service', () => {
    const cases: [string, string][] = [
      ['control character', 'А\u0007ня'],
      ['escape sequence', 'Аня\u001b[31m'],
      ['right-to-left override', 'Аня\u202Eвортеп'],
      ['direction isolate', '\u2067Аня\u2069'],
      ['zero-width space inside', 'Ан\u200Bя'],
      ['only zero-width spaces', '\u200B\u200B\u200B'],
      ['only fillers', '\u3164\u3164\u3164'],
      ['only combining marks', '\u0301\u0301\u0301'],
      ['a lone surrogate', 'Аня\uD800'],
      ['too long in graphemes', FLAG.repeat(21)],
      ['the service itself', 'Кинолад'],
      ['the system, in capitals', 'СИСТЕМА'],
      ['the system, in look-alike Latin letters', 'Cиcтeмa'],
      ['the system, spaced out', 'С и с т е м а'],
      ['a moderator', 'Модератор'],
      ['the product name', 'ZEYO'],
      ['a join notice', 'Марк заходит в комнату'],
      ['a leave notice', 'Лиза выходит из комнаты!'],
      ['the host-change notice', 'Аня. Лиза теперь ведущий комнаты'],
      ['a host change told otherwise', 'Аня сделала Лизу ведущей. Лиза'],
      ['the host role in look-alike Latin letters', 'Bедущий'],
      ['a line separator', 'Аня\u2028Марк'],
      ['a paragraph separator', 'Аня\u2029Марк'],
      ['a new line', 'Аня\nМарк'],
    ];
    for (const [name, raw] of cases) {
      const check = checkDisplayName(raw, ACCOUNT);
      assert.equal(check.ok, false, name);
      if (!check.ok) assert.ok(hasCyrillic(check.reason), name);
    }
  });

  it('cuts a long name on a character boundary, never inside one', () => {
    const cases: [string, string][] = [
      ['😀'.repeat(70), '😀'.repeat(64)],
      [FAMILY.repeat(70), FAMILY.repeat(64)],
      ['я'.repeat(63) + FAMILY + 'я', 'я'.repeat(63) + FAMILY],
      ['а'.repeat(63) + ' ' + 'б', 'а'.repeat(63)],
    ];
    for (const [raw, name] of cases) {
      const check = checkDisplayName(raw, ROOM);
      assert.ok(check.ok, raw);
      if (check.ok) {
        assert.equal(check.name, name);
        assert.ok(!loneSurrogate.test(check.name));
        assert.ok(graphemes(check.name) <= 64);
      }
    }
  });
});

describe('names where they are stored', () => {
  let svc: TestService;
  let token: string;
  before(async () => {
    svc = await startTestService();
    token = (await signIn(svc, 'demo-timur')).access_token;
  });
  after(() => svc.stop());

  it('refuses a bad profile name with a Russian detail and keeps the old one', async () => {
    for (const name of ['Тимур\u202Eрумит', '\u200B\u200B', 'Система', 'Т\u0000имур', 'Тимур\u2028Марк']) {
      const res = await call('PATCH', api(svc, 'users/me'), { token, body: { name } });
      assert.equal(res.status, 400, JSON.stringify(name));
      assert.ok(hasCyrillic(res.json.detail), JSON.stringify(name));
    }
    assert.equal((await call('GET', api(svc, 'auth/me'), { token })).json.name, 'Тимур');
  });

  it('refuses a bad name on the identity page and keeps what was typed', async () => {
    const started = await call('POST', api(svc, 'auth/oauth/yandex/start'), {
      body: { app_challenge: pkcePair().challenge },
    });
    const res = await call(
      'POST',
      `${svc.origin}/zeyo-auth/local/create`,
      form({ flow: flowOf(started.json.url), name: 'Кинолад', email: 'kept@example.org' }),
    );
    assert.equal(res.status, 400);
    assert.match(res.text, /role="alert">[^<]*[а-я]/);
    assert.match(res.text, /value="kept@example.org"/);
  });

  it('stores a room name cut whole, and refuses one that hides control characters or poses as the service', async () => {
    await control(svc, 'rooms', { code: 'NAMES', name: 'Имена', host_id: 'demo-anya' });
    const join = (display_name: string) =>
      call('POST', api(svc, 'rooms/NAMES/participants'), { token, body: { display_name } });
    for (const bad of [
      'Тимур\u202E',
      '\u3164',
      'Система',
      'Тимур заходит в комнату',
      'Аня сделала Лизу ведущей. Лиза',
    ]) {
      const res = await join(bad);
      assert.equal(res.status, 400, JSON.stringify(bad));
      assert.ok(hasCyrillic(res.json.detail), JSON.stringify(bad));
    }
    // 65 characters, the 64th an emoji sequence: a cut by code units would split it.
    const res = await join('я'.repeat(63) + FAMILY + 'я');
    assert.equal(res.status, 200);
    const me = res.json.find((p: { user_id: string }) => p.user_id === 'demo-timur');
    assert.equal(me.display_name, 'я'.repeat(63) + FAMILY);
  });

  it('holds room titles to the same rules, and keeps a good one tidied', async () => {
    const create = (room_name: string) =>
      call('POST', api(svc, 'rooms'), { token, body: { room_name, is_public: false } });
    const bad = [
      'Вечер\u0000кино',
      'Кино\u202Eонил',
      '\u2067Вечер\u2069',
      'Вечер\u2028кино',
      '\u200B\u200B',
      'Кинолад',
      'Лиза теперь ведущий комнаты',
      'я'.repeat(101),
    ];
    for (const title of bad) {
      const res = await create(title);
      assert.equal(res.status, 400, JSON.stringify(title));
      assert.ok(hasCyrillic(res.json.detail), JSON.stringify(title));
    }
    const good = await create(`  Вечер   кино ${FAMILY} `);
    assert.equal(good.status, 201, good.text);
    assert.equal(good.json.room_name, `Вечер кино ${FAMILY}`);
  });
});
