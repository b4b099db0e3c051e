import { type Rng, type TubeRun, type TubeState, idleEvent, ignitionPlan, makeRng, runEnd } from './tubes';

/** Plays ignition and then the idle loop on `tubes` tubes through `apply`; `stop` cancels every timer. */
export class NeonDriver {
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private stopped = false;

  constructor(
    private readonly tubes: number,
    private readonly apply: (tube: number, state: TubeState) => void,
    private readonly rng: Rng = makeRng(),
  ) {}

  start(reducedMotion: boolean): void {
    for (let t = 0; t < this.tubes; t++) this.apply(t, reducedMotion ? 'on' : 'off');
    if (reducedMotion || this.tubes === 0) return;
    const plan = ignitionPlan(this.tubes, this.rng);
    plan.forEach((run) => this.play(run, 0));
    const end = Math.max(...plan.map(runEnd));
    this.later(end + this.rng.int(1500, 2600), () => this.idle());
  }

  stop(): void {
    this.stopped = true;
    this.timers.forEach(clearTimeout);
    this.timers.clear();
  }

  private idle(): void {
    const runs = idleEvent(this.tubes, this.rng);
    runs.forEach((run) => this.play(run, 0));
    const end = Math.max(...runs.map(runEnd));
    this.later(end + this.rng.int(2200, 5200), () => this.idle());
  }

  private play(run: TubeRun, base: number): void {
    let at = base + run.start;
    for (const [state, ms] of run.steps) {
      this.later(at, () => this.apply(run.tube, state));
      at += ms;
    }
  }

  private later(ms: number, fn: () => void): void {
    if (this.stopped) return;
    const id = setTimeout(() => {
      this.timers.delete(id);
      if (!this.stopped) fn();
    }, ms);
    this.timers.add(id);
  }
}
