import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { createLatestQuery, type QueryState } from './latest-query';
import { deferred } from './testing/deferred';

let answers: Map<string, ReturnType<typeof deferred<string>>>;
let states: QueryState<string>[];
const run = vi.fn((q: string) => {
  const d = deferred<string>();
  answers.set(q, d);
  return d.promise;
});
const query = () => createLatestQuery({ run, delayMs: 300, onChange: (s) => states.push(s) });

beforeEach(() => {
  vi.useFakeTimers();
  run.mockClear();
  answers = new Map();
  states = [];
});
afterEach(() => vi.useRealTimers());

it('keeps what was found on screen while the next query is out, and shows a failure in its place', async () => {
  const q = query();
  q.set(' маяк ');
  await vi.advanceTimersByTimeAsync(300);
  answers.get('маяк')!.resolve('found');
  await vi.advanceTimersByTimeAsync(0);
  q.set('маяк и');
  await vi.advanceTimersByTimeAsync(300);
  expect(states.at(-1)).toEqual({ query: 'маяк и', result: 'found', pending: true, error: null });
  answers.get('маяк и')!.reject(new Error('down'));
  await vi.advanceTimersByTimeAsync(0);
  expect(states.at(-1)).toEqual({ query: 'маяк и', result: null, pending: false, error: new Error('down') });
});

it('lets no failure of an older query overwrite a newer one', async () => {
  const q = query();
  q.set('a');
  await vi.advanceTimersByTimeAsync(300);
  q.set('ab');
  await vi.advanceTimersByTimeAsync(300);
  answers.get('a')!.reject(new Error('late'));
  answers.get('ab')!.resolve('found');
  await vi.advanceTimersByTimeAsync(0);
  expect(states.filter((s) => s.error !== null)).toEqual([]);
  expect(states.at(-1)).toEqual({ query: 'ab', result: 'found', pending: false, error: null });
});

it.each([
  ['an empty query', (q: ReturnType<typeof query>) => q.set('   ')],
  ['dispose', (q: ReturnType<typeof query>) => q.dispose()],
])('%s drops the answer still out and cancels the run not yet started', async (_n, cancel) => {
  const q = query();
  q.set('a');
  await vi.advanceTimersByTimeAsync(300);
  cancel(q);
  let seen = states.length;
  answers.get('a')!.resolve('late');
  await vi.advanceTimersByTimeAsync(0);
  expect(states.slice(seen)).toEqual([]);
  q.set('b');
  cancel(q);
  seen = states.length;
  await vi.advanceTimersByTimeAsync(1000);
  expect(run.mock.calls).toEqual([['a']]);
  expect(states.slice(seen)).toEqual([]);
});
