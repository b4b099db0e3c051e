import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SplashTimeline, motionMode, type MotionMode } from './splash-timeline';

function run(mode: MotionMode) {
  const log: string[] = [];
  const t = new SplashTimeline(mode, {
    stage: (n) => log.push(`${Date.now()} stage ${n}`),
    connecting: () => log.push(`${Date.now()} connecting`),
    settle: () => log.push(`${Date.now()} settle`),
    done: (animated) => log.push(`${Date.now()} done ${animated}`),
  });
  t.start();
  return { t, log };
}

describe('SplashTimeline', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => vi.useRealTimers());

  it('plays the full intro, then settles for sign-in and reports done 420 ms later', () => {
    const { t, log } = run('full');
    t.session(false, true);
    vi.advanceTimersByTime(5_000);
    expect(log).toEqual([
      '30 stage 1',
      '180 stage 2',
      '330 stage 3',
      '480 stage 4',
      '680 stage 5',
      '830 settle',
      '1250 done true',
    ]);
  });

  it('waits for a slow restore, saying "connecting" from 2.5 s, and goes straight to the frame', () => {
    const { t, log } = run('gentle');
    vi.advanceTimersByTime(3_000);
    expect(log).toEqual(['30 stage 5', '2500 connecting']);
    t.session(false, false);
    expect(log.at(-1)).toBe('3000 done true');
  });

  it('without motion is at its last stage at once and leaves without animation', () => {
    const { t, log } = run('off');
    expect(log).toEqual(['0 stage 5']);
    t.session(false, true);
    expect(log).toEqual(['0 stage 5', '0 done false']);
  });

  it.each<[boolean, boolean, MotionMode]>([
    [false, false, 'off'],
    [false, true, 'off'],
    [true, true, 'gentle'],
    [true, false, 'full'],
  ])('animations %s and reduced motion %s give %s', (animations, reduced, mode) => {
    expect(motionMode(animations, reduced)).toBe(mode);
  });
});
