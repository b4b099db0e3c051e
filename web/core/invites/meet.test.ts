import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MEET_GONE_TEXT, MEET_RETRY_TEXT, runMeet, type MeetDeps } from './meet';

class Gone extends Error {}

function harness(answers: Array<'503' | '404' | string>) {
  const calls: number[] = [];
  const errors: Array<string | null> = [];
  const delivered: string[] = [];
  let forgot = 0;
  let trigger = () => {};
  let authorized = true;
  const deps: MeetDeps = {
    enter: () => {
      calls.push(Date.now());
      const a = answers.shift() ?? '503';
      if (a === '503') return Promise.reject(new Error('HTTP 503'));
      if (a === '404') return Promise.reject(new Gone());
      return Promise.resolve({ room_code: a });
    },
    isAuthorized: () => authorized,
    isGone: (e) => e instanceof Gone,
    setRoomError: (t) => errors.push(t),
    forgetStoredMeet: () => forgot++,
    deliverCode: (c) => delivered.push(c),
    watchTriggers: (a) => {
      trigger = a;
      return () => (trigger = () => {});
    },
  };
  return {
    deps,
    calls,
    errors,
    delivered,
    forgot: () => forgot,
    trigger: () => trigger(),
    setAuthorized: (v: boolean) => (authorized = v),
  };
}

describe('runMeet', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => vi.useRealTimers());

  it('retries a 503 after 2, 4 and 8 seconds, then takes the room code', async () => {
    const h = harness(['503', '503', '503', 'night42']);
    runMeet('abcdefabcdef', h.deps);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(h.calls).toEqual([0, 2_000, 6_000, 14_000]);
    expect(h.errors).toEqual([MEET_RETRY_TEXT, MEET_RETRY_TEXT, MEET_RETRY_TEXT, null]);
    expect(h.delivered).toEqual(['NIGHT42']);
    expect(h.forgot()).toBe(1);
  });

  it('stops on 404 with its message and ignores later triggers', async () => {
    const h = harness(['404']);
    runMeet('abcdefabcdef', h.deps);
    await vi.advanceTimersByTimeAsync(0);
    h.trigger();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.calls).toHaveLength(1);
    expect(h.errors).toEqual([MEET_GONE_TEXT]);
    expect(h.forgot()).toBe(1);
    expect(h.delivered).toEqual([]);
  });

  it('waits for sign-in and never overlaps attempts', async () => {
    const h = harness(['room1']);
    h.setAuthorized(false);
    runMeet('abcdefabcdef', h.deps);
    expect(h.calls).toHaveLength(0);
    h.setAuthorized(true);
    h.trigger();
    h.trigger();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.calls).toHaveLength(1);
    expect(h.delivered).toEqual(['ROOM1']);
    expect(h.errors).toEqual([]);
  });

  it('caps the pause at 30 seconds', async () => {
    const h = harness([]);
    runMeet('abcdefabcdef', h.deps);
    await vi.advanceTimersByTimeAsync(100_000);
    const gaps = h.calls.slice(1).map((t, i) => t - h.calls[i]);
    expect(gaps).toEqual([2_000, 4_000, 8_000, 16_000, 30_000, 30_000]);
  });
});
