import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageTimers } from '../timers';
import { createBarGesture } from './bar-gesture';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

// Eight cells of 50 px from x = 100; the bar spans y 500..540.
const rect = { left: 100, top: 500, width: 400, height: 40 };

function setup() {
  const calls: string[] = [];
  const engine = {
    tap: (e: string) => calls.push(`tap ${e}`),
    startBurst: (e: string) => calls.push(`burst ${e}`),
    stopBurst: () => calls.push('stop'),
  };
  return { g: createBarGesture(engine, pageTimers), calls };
}

describe('the reaction bar', () => {
  it.each([
    ['a quick release on the bar taps the cell pressed', 100, 520, ['tap 😂']],
    ['a release 80 px below still taps', 100, 620, ['tap 😂']],
    ['a release 80 px above still taps', 100, 420, ['tap 😂']],
    ['a release further away does nothing', 100, 621, []],
    ['holding 350 ms bursts, and the release stops it without a tap', 350, 520, ['burst 😂', 'stop']],
  ])('%s', (_n, holdMs, upY, expected) => {
    const { g, calls } = setup();
    g.down(175, rect);
    expect(g.pressed()).toBe(1);
    vi.advanceTimersByTime(holdMs);
    g.up(upY, rect);
    expect(calls).toEqual(expected);
    expect(g.pressed()).toBeNull();
  });

  it('moving while bursting moves the burst; moving before the hold only moves the press', () => {
    const { g, calls } = setup();
    g.down(110, rect);
    g.move(460, rect);
    vi.advanceTimersByTime(350);
    g.move(470, rect);
    g.move(320, rect);
    g.up(520, rect);
    expect(calls).toEqual(['burst 🎉', 'burst 😮', 'stop']);
  });

  it('a cancelled pointer never taps and stops a burst', () => {
    const { g, calls } = setup();
    g.down(110, rect);
    g.cancel();
    vi.advanceTimersByTime(1000);
    g.up(520, rect);
    g.down(110, rect);
    vi.advanceTimersByTime(400);
    g.cancel();
    expect(calls).toEqual(['burst ❤️', 'stop']);
  });
});
