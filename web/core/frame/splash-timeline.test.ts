import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SplashTimeline, glideTransform, motionMode, type Box, type MotionMode } from './splash-timeline';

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

// Where a page point of the element lands under the glide (CSS: origin, then translate, then scale).
function land(g: { origin: string; transform: string }, host: Box, x: number, y: number) {
  const [ox, oy] = g.origin.match(/-?[\d.]+/g)!.map(Number);
  const [tx, ty, s] = g.transform.match(/-?[\d.]+(?:e-?\d+)?/g)!.map(Number);
  const cx = host.left + ox;
  const cy = host.top + oy;
  return [cx + tx + s * (x - cx), cy + ty + s * (y - cy), s];
}

describe('glideTransform', () => {
  // The brand's word centred in a 560 px column, gliding to the same word left-aligned in a wide stage.
  const column: Box = { left: 360, top: 200, width: 560 };
  const word: Box = { left: 555, top: 200, width: 170 };
  it.each<[string, Box, Box]>([
    ['same size, elsewhere', word, { left: 96, top: 70, width: 170 }],
    ['a smaller stage word', word, { left: 40, top: 30, width: 85 }],
  ])('%s: the text lands on the target text, at its size', (_, from, to) => {
    const g = glideTransform(from, to, column)!;
    const [x0, y0, scale] = land(g, column, from.left, from.top);
    const [x1] = land(g, column, from.left + from.width, from.top);
    expect(x0).toBeCloseTo(to.left);
    expect(y0).toBeCloseTo(to.top);
    expect(x1 - x0).toBeCloseTo(to.width);
    expect(scale).toBeCloseTo(to.width / from.width);
  });

  it('is nothing when a text is not laid out', () => {
    expect(glideTransform({ left: 0, top: 0, width: 0 }, word, column)).toBeNull();
    expect(glideTransform(word, { left: 0, top: 0, width: 0 }, column)).toBeNull();
  });
});
