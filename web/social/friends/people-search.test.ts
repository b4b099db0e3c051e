import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../kit/testing/deferred';
import type { UserSummary } from '../people';
import { createPeopleSearch, PEOPLE_SEARCH_DELAY_MS, type PeopleSearchState } from './people-search';

const hit = (id: string): UserSummary => ({ id, name: id, username: id, avatar_url: null });

describe('people search', () => {
  let asked: { text: string; answer: ReturnType<typeof deferred<UserSummary[]>> }[];
  let states: PeopleSearchState[];
  const search = (text: string) => {
    const answer = deferred<UserSummary[]>();
    asked.push({ text, answer });
    return answer.promise;
  };
  const last = () => states[states.length - 1];

  beforeEach(() => {
    vi.useFakeTimers();
    asked = [];
    states = [];
  });
  afterEach(() => vi.useRealTimers());

  it('three letters typed within 250 ms send one request, without the leading "@"', async () => {
    const s = createPeopleSearch(search, (st) => states.push(st));
    for (const text of ['@a', '@an', '@ann']) {
      s.set(text);
      await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS / 3);
    }
    expect(asked).toEqual([]);
    expect(last()).toMatchObject({ query: 'ann', pending: true });
    await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS);
    expect(asked.map((a) => a.text)).toEqual(['ann']);
    asked[0].answer.resolve([hit('ann')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toMatchObject({ query: 'ann', pending: false, result: [hit('ann')] });
  });

  it('a late answer to an older query is ignored', async () => {
    const s = createPeopleSearch(search, (st) => states.push(st));
    s.set('bo');
    await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS);
    s.set('bob');
    await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS);
    asked[1].answer.resolve([hit('bob')]);
    await vi.advanceTimersByTimeAsync(0);
    asked[0].answer.resolve([hit('bo1'), hit('bo2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(asked.map((a) => a.text)).toEqual(['bo', 'bob']);
    expect(last()).toMatchObject({ query: 'bob', result: [hit('bob')] });
  });

  it.each([' ', '@', ' @ '])('an empty query %j asks nothing and clears what was shown', async (text) => {
    const s = createPeopleSearch(search, (st) => states.push(st));
    s.set('ann');
    await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS);
    asked[0].answer.reject(new Error('x'));
    await vi.advanceTimersByTimeAsync(0);
    s.set(text);
    await vi.advanceTimersByTimeAsync(PEOPLE_SEARCH_DELAY_MS);
    expect(asked).toHaveLength(1);
    expect(last()).toEqual({ query: '', result: null, pending: false, error: null });
  });
});
