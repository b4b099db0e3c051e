// Small steady drift is taken out by playing a touch faster or slower for a few seconds, which nobody
// notices, rather than by a seek, which everyone would. Larger drift stays the controller's.

export const TRIM = {
  /** Drift below this is left alone. */
  startS: 0.04,
  /** Once trimming, the rate goes back to 1 only this close. */
  stopS: 0.015,
  /** Rate change per second of drift. */
  gain: 1,
  minStep: 0.02,
  maxStep: 0.1,
  /** Quiet time after any command or viewer action before the player counts as playing steadily. */
  settleMs: 1000,
} as const;

/**
 * The rate for a player `driftS` seconds behind the room (negative: ahead), given whether it is
 * trimming already; 1 when in band, and 1 from `limitS` up, where seeking takes over.
 */
export function trimRate(driftS: number, trimming: boolean, limitS: number): number {
  const d = Math.abs(driftS);
  if (!Number.isFinite(d) || d >= limitS) return 1;
  if (d <= (trimming ? TRIM.stopS : TRIM.startS)) return 1;
  const step = Math.min(TRIM.maxStep, Math.max(TRIM.minStep, TRIM.gain * d));
  // In hundredths, so a slowly shrinking drift does not send a new rate every tick.
  const rounded = Math.round(step * 100) / 100;
  return driftS > 0 ? 1 + rounded : 1 - rounded;
}
