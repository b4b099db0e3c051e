import { describe, expect, it } from 'vitest';
import { ServerClock } from './clock';

describe('ServerClock', () => {
  it('follows the local clock until a sample arrives', () => {
    const clock = new ServerClock(() => 5000);
    expect(clock.serverNow()).toBe(5000);
  });

  it.each([
    // [c, r, s, n, accepted, offset]
    ['symmetric trip, service ahead by 1000', 0, 1050, 1060, 110, true, 1000],
    ['service behind', 10_000, 8_020, 8_020, 10_040, true, -2000],
    ['rtt exactly 10000', 0, 5000, 5000, 10_000, true, 0],
    ['rtt 10001', 0, 5000, 5000, 10_001, false, 0],
    ['negative rtt', 100, 0, 500, 200, false, 0],
    ['missing field', 0, Number.NaN, 10, 20, false, 0],
  ])('%s', (_name, c, r, s, n, accepted, offset) => {
    const clock = new ServerClock(() => 0);
    clock.addSample(c, r, s, n);
    expect(clock.serverNow()).toBe(accepted ? offset : 0);
  });

  it('consults only the last 8 samples and takes the one with the least rtt', () => {
    const clock = new ServerClock(() => 0);
    // The first sample is the best of all but gets pushed out by eight newer ones.
    clock.addSample(0, 500, 500, 2); // rtt 2, offset 499
    const newer: [number, number][] = [
      [50, 100],
      [40, 200],
      [10, 300], // best of the kept ones
      [10, 400], // same rtt, later: loses the tie
      [60, 500],
      [70, 600],
      [80, 700],
      [90, 800],
    ];
    for (const [rtt, offset] of newer) clock.addSample(0, offset + rtt / 2, offset + rtt / 2, rtt);
    expect(clock.serverNow()).toBe(300);
    clock.reset();
    expect(clock.serverNow()).toBe(0);
  });
});
