import { describe, expect, it } from 'vitest';
import { trimRate } from './trim';

describe('trimRate', () => {
  it.each([
    // drift s (positive: behind), already trimming, rate
    [0.03, false, 1],
    [0.03, true, 1.03],
    [0.015, true, 1],
    [0.016, true, 1.02],
    [0.06, false, 1.06],
    [-0.06, false, 0.94],
    [0.2, false, 1.1],
    [-0.5, true, 0.9],
    [0.89, false, 1.1],
    [0.9, true, 1],
    [-1.5, true, 1],
    [Number.NaN, true, 1],
  ])('drift %s, trimming %s → %s', (drift, trimming, rate) => {
    expect(trimRate(drift, trimming, 0.9)).toBeCloseTo(rate, 10);
  });
});
