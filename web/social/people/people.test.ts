import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { serviceOrigin } from '../../core/config';
import { openProfile } from './open-profile';
import { blockPerson, onBlocked, REPORT_FAILED, REPORT_SENT, sendReport } from './safety';
import { parseUserSummary } from './types';
import { wholeIn } from './checks';

describe('a person from another user', () => {
  it.each([
    [
      'a plain record',
      { id: 'u1', name: 'Аня', username: 'anya', avatar_url: 'https://x.ru/a.png' },
      { id: 'u1', name: 'Аня', username: 'anya', avatar_url: 'https://x.ru/a.png' },
    ],
    ['a numeric id', { id: 7, name: 'Б' }, { id: '7', name: 'Б', username: null, avatar_url: null }],
    [
      'hidden characters and runs of blanks',
      { id: 'u', name: ' А\u202eн\u0000я \n\t Б ' },
      { name: 'Аня Б' },
    ],
    ['a name of blanks only', { id: 'u', name: ' \u200b ' }, { name: null }],
    ['a name that is not text', { id: 'u', name: { a: 1 } }, { name: null }],
    ['an overlong name', { id: 'u', name: 'я'.repeat(500) }, { name: 'я'.repeat(64) + '…' }],
    ['a tag with a leading @', { id: 'u', username: '@anya_1' }, { username: 'anya_1' }],
    ['a tag with blanks or markup', { id: 'u', username: 'a b<i>' }, { username: null }],
    ['a script address', { id: 'u', avatar_url: 'javascript:alert(1)' }, { avatar_url: null }],
    ['a data address', { id: 'u', avatar_url: 'data:image/svg+xml,<svg/>' }, { avatar_url: null }],
    [
      'an own upload path',
      { id: 'u', avatar_url: '/zeyo-media/avatars/1' },
      { avatar_url: `${serviceOrigin()}/zeyo-media/avatars/1` },
    ],
    [
      'a path outside the picture routes',
      { id: 'u', avatar_url: '/zeyo-api/users/me' },
      { avatar_url: null },
    ],
    ['a protocol-relative address', { id: 'u', avatar_url: '//evil.example/a.png' }, { avatar_url: null }],
  ])('%s', (_name, raw, expected) => {
    expect(parseUserSummary(raw)).toMatchObject(expected);
  });

  it.each([null, 'u1', [], {}, { id: '' }, { id: 1.5 }, { id: 'a\u0000b' }, { name: 'Аня' }])(
    'is unreadable without an id: %j',
    (raw) => expect(parseUserSummary(raw)).toBeNull(),
  );

  it.each([
    [3, 3],
    [0, 0],
    [-1, null],
    [101, null],
    [2.5, null],
    [Number.NaN, null],
    [Infinity, null],
    ['3', null],
  ])('a count %s in 0..100 is %s', (v, expected) => expect(wholeIn(v, 0, 100)).toBe(expected));
});

describe('opening a profile', () => {
  const ways = (me: string | null) => {
    const nav = { selectSection: vi.fn(), push: vi.fn() };
    return { nav, ways: { me: () => me, navigation: { getState: () => nav as never } } };
  };

  it('opens the own profile section for the user themself and a page for anyone else', () => {
    const own = ways('me');
    openProfile({ id: 'me', name: 'Я', username: null }, own.ways);
    expect(own.nav.selectSection).toHaveBeenCalledWith('profile');
    expect(own.nav.push).not.toHaveBeenCalled();

    const other = ways('me');
    openProfile({ id: 'u2', name: '  ', username: 'bob' }, other.ways);
    expect(other.nav.push).toHaveBeenCalledWith({ kind: 'profile', id: 'u2', name: 'bob' });
    expect(other.nav.selectSection).not.toHaveBeenCalled();
  });
});

describe('reports and blocks', () => {
  let stop: (() => void) | undefined;
  afterEach(() => stop?.());

  it('sends a report with its target and says how it went', async () => {
    const report = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new ApiError(500));
    expect(await sendReport('profile', 'u1', null, { report })).toBe(REPORT_SENT);
    expect(await sendReport('room', 'r1', 'Запрещённый контент', { report })).toBe(REPORT_FAILED);
    expect(report.mock.calls).toEqual([
      ['profile', 'u1', null],
      ['room', 'r1', 'Запрещённый контент'],
    ]);
  });

  it('blocks only after a yes, and tells the listeners only when the service agreed', async () => {
    const seen: string[] = [];
    stop = onBlocked((id) => seen.push(id));
    const block = vi
      .fn()
      .mockResolvedValueOnce(undefined)
      .mockRejectedValueOnce(new ApiError(403, 'Нельзя.'));
    const asked: string[] = [];
    const deps = (answer: boolean) => ({
      api: { block, unblock: vi.fn() },
      confirm: async (o: { title: string; text?: string }) => {
        asked.push(`${o.title} ${o.text}`);
        return answer;
      },
    });
    const bob = { id: 'u2', name: 'Боб', username: null };

    expect(await blockPerson(bob, undefined, deps(false))).toBe('');
    expect(block).not.toHaveBeenCalled();
    expect(await blockPerson(bob, { title: 'Заблокировать {name}?', text: 'Т' }, deps(true))).toBeNull();
    expect(await blockPerson(bob, undefined, deps(true))).toBe('Нельзя.');

    expect(seen).toEqual(['u2']);
    expect(asked[0]).toContain('Боб не сможет писать вам');
    expect(asked[1]).toBe('Заблокировать Боб? Т');
  });
});
