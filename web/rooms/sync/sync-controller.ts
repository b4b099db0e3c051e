// Decides when the local player has drifted far enough from the room to be corrected, and how.
// A pure object over an injected time: the player host asks it on every tick.

export interface SyncConfig {
  /** Tolerated drift while the room is paused, seconds. */
  pausedSeekS: number;
  /** Tolerated drift while the room plays, seconds. */
  softSeekS: number;
  /** Drift above which a correction is a hard seek, seconds. */
  hardSeekS: number;
  /** Least time between two corrections while playing. */
  cooldownMs: number;
  /** Soft seeks allowed within the burst window. */
  burstLimit: number;
  burstWindowMs: number;
  /** No corrections for this long after the viewer acted. */
  userHoldoffMs: number;
}

export const DEFAULT_SYNC_CONFIG: Readonly<SyncConfig> = {
  pausedSeekS: 0.35,
  softSeekS: 0.9,
  hardSeekS: 2,
  cooldownMs: 1200,
  burstLimit: 2,
  burstWindowMs: 5000,
  userHoldoffMs: 1200,
};

export interface PositionPair {
  t: number;
  playing: boolean;
}

export type Correction =
  | { cmd: 'resync'; t: number; playing: boolean; reason: 'state' }
  | { cmd: 'seek'; t: number; reason: 'hard' | 'soft' | 'paused' };

export type SyncHealth = 'healthy' | 'degraded';

export class SyncController {
  readonly config: SyncConfig;
  lastFixAt = Number.NEGATIVE_INFINITY;
  softSeeks: number[] = [];
  holdoffUntil = Number.NEGATIVE_INFINITY;
  health: SyncHealth = 'healthy';

  constructor(config: Partial<SyncConfig> = {}) {
    this.config = { ...DEFAULT_SYNC_CONFIG, ...config };
  }

  reset(): void {
    this.lastFixAt = Number.NEGATIVE_INFINITY;
    this.softSeeks = [];
    this.holdoffUntil = Number.NEGATIVE_INFINITY;
    this.health = 'healthy';
  }

  /** The viewer acted: leave the player alone for a while, so the room's answer can arrive. */
  noteUserIntent(now: number, duration: number = this.config.userHoldoffMs): void {
    this.holdoffUntil = Math.max(this.holdoffUntil, now + duration);
  }

  reconcile(local: PositionPair, target: PositionPair, now: number): Correction | null {
    const c = this.config;
    this.softSeeks = this.softSeeks.filter((at) => now - at < c.burstWindowMs);
    if (now < this.holdoffUntil) return null;
    if (local.playing !== target.playing) {
      // A wrong play state is fixed at once, whatever the cooldown.
      this.lastFixAt = now;
      return { cmd: 'resync', t: target.t, playing: target.playing, reason: 'state' };
    }
    const d = Math.abs(local.t - target.t);
    if (!target.playing) {
      if (d > c.pausedSeekS) {
        this.lastFixAt = now;
        return { cmd: 'seek', t: target.t, reason: 'paused' };
      }
      this.health = 'healthy';
      return null;
    }
    if (d > c.softSeekS && now - this.lastFixAt < c.cooldownMs) return null;
    if (d > c.hardSeekS) {
      this.lastFixAt = now;
      return { cmd: 'seek', t: target.t, reason: 'hard' };
    }
    if (d > c.softSeekS) {
      // Seeking again and again only stutters; give up until the drift settles or grows past hard.
      if (this.softSeeks.length >= c.burstLimit) {
        this.health = 'degraded';
        return null;
      }
      this.softSeeks.push(now);
      this.lastFixAt = now;
      return { cmd: 'seek', t: target.t, reason: 'soft' };
    }
    this.health = 'healthy';
    return null;
  }
}
