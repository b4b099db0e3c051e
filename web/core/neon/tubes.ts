// The life of a neon tube: brightness states, how each layer answers a level, and the timed sequences
// of ignition and idle flicker. Pure and seeded, so a sequence can be checked without a screen.

export type TubeState = 'off' | 'glow' | 'dim' | 'on' | 'flash' | 'sag';

export const TUBE_STATES: Record<TubeState, { level: number; ms: number; easing: string }> = {
  off: { level: 0, ms: 45, easing: 'ease-in' },
  glow: { level: 0.28, ms: 70, easing: 'ease-out' },
  dim: { level: 0.6, ms: 50, easing: 'ease-out' },
  on: { level: 1, ms: 90, easing: 'cubic-bezier(0.2, 0.8, 0.3, 1)' },
  flash: { level: 1.18, ms: 22, easing: 'ease-out' },
  sag: { level: 0.4, ms: 700, easing: 'ease-in-out' },
};

export type LayerName = 'bloom' | 'diffusion' | 'halo' | 'glass' | 'glow' | 'core';
export type Tone = 'pink' | 'amber';

export const LAYERS: ReadonlyArray<{ name: LayerName; stroke: number; blur: number; additive: boolean }> = [
  { name: 'bloom', stroke: 22, blur: 40, additive: true },
  { name: 'diffusion', stroke: 12, blur: 16, additive: true },
  { name: 'halo', stroke: 6, blur: 6, additive: true },
  { name: 'glass', stroke: 1.4, blur: 0, additive: false },
  { name: 'glow', stroke: 1.6, blur: 1.4, additive: true },
  { name: 'core', stroke: 0, blur: 0.3, additive: true },
];

export const TONES: Record<Tone, Record<LayerName, string>> = {
  pink: {
    bloom: 'rgb(150 60 255)',
    diffusion: 'rgb(190 60 255)',
    halo: 'rgb(255 60 190)',
    glass: 'rgb(225 205 245)',
    glow: 'rgb(255 130 220)',
    core: 'rgb(255 244 252)',
  },
  amber: {
    bloom: 'rgb(200 50 20)',
    diffusion: 'rgb(220 70 25)',
    halo: 'rgb(255 105 35)',
    glass: 'rgb(245 220 200)',
    glow: 'rgb(255 180 100)',
    core: 'rgb(255 248 230)',
  },
};

/** Opacity of each layer for a tube at `level`. */
export function brightness(level: number): Record<LayerName, number> {
  const t = Math.min(1, Math.max(0, level));
  const x = Math.max(0, level - 1);
  return {
    bloom: Math.min(1, t ** 1.8 + 0.4 * x),
    diffusion: Math.min(1, t ** 1.5 + 0.3 * x),
    halo: t ** 1.2 + 0.3 * x,
    glass: 0.22 * (1 - 0.8 * t),
    glow: Math.min(1, t ** 1.05 + 0.5 * x),
    core: Math.min(1, t ** 1.4 + x),
  };
}

/** Mean lit share of the sign, levels above 1 counting as 1. */
export function litShare(levels: readonly number[]): number {
  if (levels.length === 0) return 0;
  return levels.reduce((sum, l) => sum + Math.min(1, l), 0) / levels.length;
}

export interface Rng {
  /** Whole number from a to b inclusive. */
  int(a: number, b: number): number;
  coin(): boolean;
  /** Uniform in [0, 1). */
  next(): number;
}

export function makeRng(next: () => number = Math.random): Rng {
  return {
    next,
    int: (a, b) => a + Math.floor(next() * (b - a + 1)),
    coin: () => next() < 0.5,
  };
}

/** A small seeded generator (mulberry32), for reproducible sequences in tests. */
export function seededRng(seed: number): Rng {
  let s = seed >>> 0;
  return makeRng(() => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  });
}

/** A state and how long it holds before the next; the last step holds (duration 0). */
export type Step = readonly [TubeState, number];

export interface TubeRun {
  tube: number;
  /** Milliseconds from the moment the run is scheduled. */
  start: number;
  steps: Step[];
}

export type IgnitionKind = 'A' | 'B' | 'C' | 'D' | 'E';

export const runEnd = (r: TubeRun) => r.start + r.steps.reduce((sum, [, ms]) => sum + ms, 0);

function flicker(k: number, rng: Rng): Step[] {
  const steps: Step[] = [];
  for (let i = 0; i < k; i++) {
    steps.push([rng.coin() ? 'off' : 'glow', rng.int(18, 45)]);
    steps.push([rng.coin() ? 'on' : 'dim', rng.int(22, 70)]);
  }
  return steps;
}

function ignitionSteps(kind: IgnitionKind, rng: Rng): { delay: number; steps: Step[] } {
  switch (kind) {
    case 'A': {
      const d = rng.int(90, 160);
      const f = rng.int(35, 60);
      const n = rng.int(640, 820);
      const steps: Step[] = [
        ['flash', f],
        ['off', n - d - f],
        ['flash', rng.int(30, 45)],
        ['off', rng.int(60, 110)],
        ['glow', rng.int(40, 70)],
        ['on', 0],
      ];
      return { delay: d, steps };
    }
    case 'B': {
      const d = rng.int(240, 360);
      const g = rng.int(90, 140);
      const m = rng.int(30, 50);
      const n = rng.int(880, 1100);
      const steps: Step[] = [
        ['glow', g],
        ['dim', m],
        ['off', n - d - g - m],
        ['glow', rng.int(60, 90)],
        ['on', 0],
      ];
      return { delay: d, steps };
    }
    case 'C': {
      const d = rng.int(1300, 1600);
      const steps: Step[] = [
        ['glow', rng.int(60, 90)],
        ['on', rng.int(100, 150)],
      ];
      const times = rng.int(2, 3);
      for (let i = 0; i < times; i++) {
        steps.push(['off', rng.int(45, 90)]);
        steps.push(['flash', rng.int(30, 60)]);
      }
      steps.push(['off', rng.int(50, 80)], ['on', 0]);
      return { delay: d, steps };
    }
    case 'D': {
      const d = rng.int(380, 640);
      const steps: Step[] = [];
      const times = rng.int(2, 3);
      for (let i = 0; i < times; i++) {
        steps.push([rng.coin() ? 'flash' : 'dim', rng.int(30, 80)]);
        steps.push(['off', rng.int(40, 120)]);
      }
      steps.push(['glow', rng.int(40, 70)], ['on', 0]);
      return { delay: d, steps };
    }
    case 'E':
      return {
        delay: rng.int(560, 1180),
        steps: [
          ['glow', rng.int(50, 110)],
          ['on', 0],
        ],
      };
  }
}

export function ignitionKind(position: number): IgnitionKind {
  return (['A', 'B', 'C', 'D', 'D'] as const)[position] ?? 'E';
}

/** Shuffles the tubes and gives them sequences A, B, C, D, D, then E for the rest. */
export function ignitionPlan(tubes: number, rng: Rng): Array<TubeRun & { kind: IgnitionKind }> {
  const order = Array.from({ length: tubes }, (_, i) => i);
  for (let i = order.length - 1; i > 0; i--) {
    const j = rng.int(0, i);
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order.map((tube, position) => {
    const kind = ignitionKind(position);
    const { delay, steps } = ignitionSteps(kind, rng);
    return { tube, kind, start: 500 + delay, steps };
  });
}

const GLITCHES: Step[][] = [
  [
    ['dim', 80],
    ['off', 90],
    ['flash', 45],
    ['on', 0],
  ],
  [
    ['off', 60],
    ['flash', 35],
    ['off', 70],
    ['flash', 40],
    ['on', 0],
  ],
  [
    ['dim', 120],
    ['off', 100],
    ['glow', 70],
    ['flash', 40],
    ['on', 0],
  ],
];

/** One event of the idle loop, relative to its own start. */
export function idleEvent(tubes: number, rng: Rng): TubeRun[] {
  const r = rng.next();
  if (r < 0.5) {
    const tube = rng.int(0, tubes - 1);
    return [{ tube, start: 0, steps: [...GLITCHES[rng.int(0, GLITCHES.length - 1)]] }];
  }
  if (r < 0.75) {
    const tube = rng.int(0, tubes - 1);
    return [{ tube, start: 0, steps: [...flicker(rng.int(3, 6), rng), ['on', 0]] }];
  }
  if (r < 0.9) {
    const tube = rng.int(0, tubes - 1);
    const steps: Step[] = [
      ['sag', rng.int(900, 1400)],
      ['off', rng.int(400, 900)],
      ...flicker(rng.int(2, 4), rng),
      ['flash', 40],
      ['on', 0],
    ];
    return [{ tube, start: 0, steps }];
  }
  const s = rng.int(700, 1400);
  return Array.from({ length: tubes }, (_, tube) => ({
    tube,
    start: rng.int(0, 120),
    steps: [['sag', s], ...flicker(rng.int(2, 4), rng), ['flash', 40], ['on', 0]] as Step[],
  }));
}
