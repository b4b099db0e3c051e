import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createListeners } from './listeners';
import { createPoller, type PollerOptions } from './poller';
import { deferred } from './testing/deferred';

let visible: boolean;
let visibility: ReturnType<typeof createListeners>;
let connectivity: ReturnType<typeof createListeners>;
let answers: ReturnType<typeof deferred<string>>[];
let got: string[];

const run = vi.fn(() => {
  const d = deferred<string>();
  answers.push(d);
  return d.promise;
});
/** Answers every question still out, and lets the answers through. */
const answerAll = async () => {
  for (const [i, d] of answers.entries()) d.resolve(`a${i}`);
  await vi.advanceTimersByTimeAsync(0);
};
const setVisible = (v: boolean) => {
  visible = v;
  visibility.emit();
};

function poller(extra: Partial<PollerOptions<string>> = {}) {
  return createPoller<string>({
    run,
    intervalMs: 10_000,
    onResult: (r) => got.push(r),
    isVisible: () => visible,
    onVisibilityChange: (fn) => visibility.add(fn),
    onConnectivityBack: (fn) => connectivity.add(fn),
    ...extra,
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  run.mockClear();
  visible = true;
  visibility = createListeners();
  connectivity = createListeners();
  answers = [];
  got = [];
});
afterEach(() => vi.useRealTimers());

describe('when it asks', () => {
  it('at once on start, then every interval, handing on each answer', async () => {
    poller().start();
    expect(run).toHaveBeenCalledTimes(1);
    await answerAll();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    await answerAll();
    expect(run).toHaveBeenCalledTimes(2);
    expect(got).toEqual(['a0', 'a1']);
  });

  it('counts the interval from the answer, so a slow answer delays the next question', async () => {
    poller().start();
    await vi.advanceTimersByTimeAsync(25_000);
    expect(run).toHaveBeenCalledTimes(1);
    await answerAll();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(2);
  });

  it('never while hidden; at once on coming back into view, with the interval counted from then', async () => {
    visible = false;
    poller().start();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(4_000);
    setVisible(true);
    expect(run).toHaveBeenCalledTimes(1);
    await answerAll();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(2);
    await answerAll();
    setVisible(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(run).toHaveBeenCalledTimes(2);
  });

  it('at once when the connection comes back, with the interval counted from then; not while hidden', async () => {
    poller().start();
    await answerAll();
    await vi.advanceTimersByTimeAsync(6_000);
    connectivity.emit();
    expect(run).toHaveBeenCalledTimes(2);
    await answerAll();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(run).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(3);
    await answerAll();
    visible = false;
    connectivity.emit();
    expect(run).toHaveBeenCalledTimes(3);
  });

  it('follows the document itself when not told how', async () => {
    const state = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const p = createPoller({ run, intervalMs: 1000 });
    p.start();
    expect(run).not.toHaveBeenCalled();
    state.mockReturnValue('visible');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(run).toHaveBeenCalledTimes(1);
    p.stop();
    state.mockRestore();
  });
});

describe('one question at a time', () => {
  it('skips a tick, a return into view and a return online while a question is out', async () => {
    poller().start();
    await vi.advanceTimersByTimeAsync(10_000);
    setVisible(true);
    connectivity.emit();
    expect(run).toHaveBeenCalledTimes(1);
    await answerAll();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(run).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a refusal', () => Promise.reject(new Error('down'))],
    [
      'a throw',
      () => {
        throw new Error('down');
      },
    ],
  ])('keeps asking after %s, which goes to the error callback', async (_n, failing) => {
    const errors: unknown[] = [];
    const ask = vi.fn(failing);
    poller({ run: ask, onError: (e) => errors.push(e) }).start();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(errors).toEqual([new Error('down'), new Error('down')]);
  });
});

describe('after stop', () => {
  it.each([
    ['answer', (d: ReturnType<typeof deferred<string>>) => d.resolve('late')],
    ['failure', (d: ReturnType<typeof deferred<string>>) => d.reject(new Error('late'))],
  ])('a late %s goes nowhere, and nothing asks again', async (_n, settle) => {
    const onError = vi.fn();
    const p = poller({ onError });
    p.start();
    p.stop();
    settle(answers[0]);
    await vi.advanceTimersByTimeAsync(60_000);
    setVisible(true);
    connectivity.emit();
    expect(got).toEqual([]);
    expect(onError).not.toHaveBeenCalled();
    expect(run).toHaveBeenCalledTimes(1);
    expect(visibility.size + connectivity.size).toBe(0);
  });

  it('a new start asks afresh even while the old question is still out, and only its answer counts', async () => {
    const p = poller();
    p.start();
    p.stop();
    p.start();
    expect(run).toHaveBeenCalledTimes(2);
    answers[0].resolve('old');
    answers[1].resolve('new');
    await vi.advanceTimersByTimeAsync(0);
    expect(got).toEqual(['new']);
  });
});
