import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { brightness, ignitionPlan, litShare, runEnd, seededRng, TUBE_STATES, type TubeState } from './tubes';
import { NeonDriver } from './driver';

describe('ignition plan', () => {
  it.each([1, 2, 3, 4])('%i tubes get sequences A, B, C, D in turn, each tube once', (n) => {
    const plan = ignitionPlan(n, seededRng(7));
    expect(plan.map((r) => r.kind)).toEqual(['A', 'B', 'C', 'D'].slice(0, n));
    expect(plan.map((r) => r.tube).sort()).toEqual([...Array(n).keys()]);
  });

  it('is shuffled by the random source and repeatable with a seed', () => {
    const orders = new Set(
      [1, 2, 3, 4, 5, 6, 7, 8].map((s) =>
        ignitionPlan(6, seededRng(s))
          .map((r) => r.tube)
          .join(),
      ),
    );
    expect(orders.size).toBeGreaterThan(1);
    expect(ignitionPlan(6, seededRng(3))).toEqual(ignitionPlan(6, seededRng(3)));
    expect(ignitionPlan(6, seededRng(3)).map((r) => r.kind)).toEqual(['A', 'B', 'C', 'D', 'D', 'E']);
  });

  it('keeps the first two tubes dark until their second strike, as timed from the start', () => {
    for (let seed = 1; seed <= 50; seed++) {
      const [a, b] = ignitionPlan(2, seededRng(seed));
      // A: the second flash lands at 500 + n, with n in 640–820
      const aSecond = a.start + a.steps[0][1] + a.steps[1][1];
      expect(aSecond - 500).toBeGreaterThanOrEqual(640);
      expect(aSecond - 500).toBeLessThanOrEqual(820);
      // B: the re-glow lands at 500 + n, with n in 880–1100
      const bSecond = b.start + b.steps[0][1] + b.steps[1][1] + b.steps[2][1];
      expect(bSecond - 500).toBeGreaterThanOrEqual(880);
      expect(bSecond - 500).toBeLessThanOrEqual(1100);
      expect([a.steps.at(-1)![0], b.steps.at(-1)![0]]).toEqual(['on', 'on']);
    }
  });
});

describe('brightness', () => {
  it('is dark when off, full when on, and a flash overdrives the halo', () => {
    expect(brightness(0)).toEqual({ bloom: 0, diffusion: 0, halo: 0, glass: 0.22, glow: 0, core: 0 });
    const on = brightness(1);
    expect(on).toMatchObject({ bloom: 1, diffusion: 1, halo: 1, glow: 1, core: 1 });
    expect(on.glass).toBeCloseTo(0.044);
    expect(brightness(TUBE_STATES.flash.level).halo).toBeCloseTo(1.054);
    expect(brightness(TUBE_STATES.glow.level).core).toBeCloseTo(0.28 ** 1.4);
  });

  it('counts levels above 1 as 1 in the lit share', () => {
    expect(litShare([0, 0])).toBe(0);
    expect(litShare([1.18, 1])).toBe(1);
    expect(litShare([0.6, 0])).toBeCloseTo(0.3);
  });
});

describe('NeonDriver', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const track = (n: number) => {
    const states: TubeState[] = Array(n).fill('off');
    const history: Array<[number, TubeState]> = [];
    return {
      states,
      history,
      apply: (t: number, s: TubeState) => {
        states[t] = s;
        history.push([t, s]);
      },
      lit: () => litShare(states.map((s) => TUBE_STATES[s].level)),
    };
  };

  it('with reduced motion lights everything at once and never schedules anything', () => {
    const t = track(6);
    new NeonDriver(6, t.apply, seededRng(1)).start(true);
    expect(t.lit()).toBe(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('goes from dark to fully lit through ignition, then keeps flickering until stopped', () => {
    const t = track(6);
    const driver = new NeonDriver(6, t.apply, seededRng(11));
    driver.start(false);
    expect(t.lit()).toBe(0);
    const end = Math.max(...ignitionPlan(6, seededRng(11)).map(runEnd));
    vi.advanceTimersByTime(end);
    expect(t.lit()).toBe(1);
    const before = t.history.length;
    vi.advanceTimersByTime(30_000);
    expect(t.history.length).toBeGreaterThan(before);
    driver.stop();
    expect(vi.getTimerCount()).toBe(0);
    const after = t.history.length;
    vi.advanceTimersByTime(30_000);
    expect(t.history.length).toBe(after);
  });
});
