import { afterEach, describe, expect, it, vi } from 'vitest';
import { PRELOAD_ERROR, reloadOnStaleCode, STALE_RELOAD_KEY } from './stale-code';

function setup(stored: Record<string, string> = {}, now = 100_000) {
  const target = new EventTarget();
  const data = new Map(Object.entries(stored));
  const storage = {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
  };
  const reload = vi.fn();
  const stop = reloadOnStaleCode({ target, storage, reload, now: () => now });
  const fire = () => {
    const e = new Event(PRELOAD_ERROR, { cancelable: true });
    target.dispatchEvent(e);
    return e;
  };
  return { fire, reload, data, stop };
}

afterEach(() => vi.restoreAllMocks());

describe('reloadOnStaleCode', () => {
  it('reloads once on a missing chunk, keeping the error from the page', () => {
    const { fire, reload, data } = setup();
    const e = fire();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(e.defaultPrevented).toBe(true);
    expect(data.get(STALE_RELOAD_KEY)).toBe('100000');
  });

  it.each([
    ['a reload moments ago', 0, { [STALE_RELOAD_KEY]: '90000' }],
    ['a reload long ago', 1, { [STALE_RELOAD_KEY]: '10000' }],
    ['a garbled stamp', 1, { [STALE_RELOAD_KEY]: 'abc' }],
  ])('after %s reloads %i time(s)', (_, times, stored) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { fire, reload } = setup(stored);
    const e = fire();
    expect(reload).toHaveBeenCalledTimes(times);
    // Not reloading lets the failure reach the error boundary.
    expect(e.defaultPrevented).toBe(times === 1);
  });

  it('stops listening when asked', () => {
    const { fire, reload, stop } = setup();
    stop();
    fire();
    expect(reload).not.toHaveBeenCalled();
  });
});
