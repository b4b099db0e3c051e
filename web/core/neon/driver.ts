import { type Rng, type TubeRun, type TubeState, idleEvent, ignitionPlan, makeRng, runEnd } from './tubes';

/**
 * Plays ignition and then the idle loop on `tubes` tubes through `apply`; `stop` cancels every timer.
 * While the sign cannot be seen it holds still, fully lit, with no timer running: every flicker repaints
 * all the blurred layers, which is wasted work (and memory churn) behind a cover or in the tray.
 */
export class NeonDriver {
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private stopped = false;
  private still = true;
  private paused = false;

  constructor(
    private readonly tubes: number,
    private readonly apply: (tube: number, state: TubeState) => void,
    private readonly rng: Rng = makeRng(),
  ) {}

  start(reducedMotion: boolean, visible = true): void {
    this.still = reducedMotion || this.tubes === 0;
    if (this.still || !visible) {
      this.paused = !this.still;
      this.allOn();
      return;
    }
    for (let t = 0; t < this.tubes; t++) this.apply(t, 'off');
    const plan = ignitionPlan(this.tubes, this.rng);
    plan.forEach((run) => this.play(run, 0));
    const end = Math.max(...plan.map(runEnd));
    this.later(end + this.rng.int(1500, 2600), () => this.idle());
  }

  /** Out of sight the sign stops, lit; back in sight the idle loop picks up again. */
  setVisible(visible: boolean): void {
    if (this.stopped || this.still || visible === !this.paused) return;
    this.paused = !visible;
    if (this.paused) {
      this.cancel();
      this.allOn();
    } else {
      this.later(this.rng.int(2200, 5200), () => this.idle());
    }
  }

  stop(): void {
    this.stopped = true;
    this.cancel();
  }

  private cancel(): void {
    this.timers.forEach(clearTimeout);
    this.timers.clear();
  }

  private allOn(): void {
    for (let t = 0; t < this.tubes; t++) this.apply(t, 'on');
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
    if (this.stopped || this.paused) return;
    const id = setTimeout(() => {
      this.timers.delete(id);
      if (!this.stopped) fn();
    }, ms);
    this.timers.add(id);
  }
}
