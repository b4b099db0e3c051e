// The start splash's clock: intro stages, the "connecting" line, and when the splash may go.

export type MotionMode = 'full' | 'gentle' | 'off';

export function motionMode(animations: boolean, reducedMotion: boolean): MotionMode {
  if (!animations) return 'off';
  return reducedMotion ? 'gentle' : 'full';
}

export const CONNECTING_AFTER_MS = 2_500;
export const SETTLE_MS = 420;

export interface SplashEvents {
  stage(n: number): void;
  connecting(): void;
  /** Sign-in comes next: move the card to where the sign-in stage keeps it. */
  settle(): void;
  done(animated: boolean): void;
}

export class SplashTimeline {
  private timers: ReturnType<typeof setTimeout>[] = [];
  private introDone = false;
  private restoring = true;
  private leadsToSignIn = false;
  private finished = false;

  constructor(
    private readonly mode: MotionMode,
    private readonly on: SplashEvents,
  ) {}

  start(): void {
    const at = (ms: number, fn: () => void) => this.timers.push(setTimeout(fn, ms));
    if (this.mode === 'off') {
      this.on.stage(5);
      this.introDone = true;
    } else if (this.mode === 'gentle') {
      at(30, () => this.on.stage(5));
      at(330, () => this.endIntro());
    } else {
      at(30, () => this.on.stage(1));
      at(180, () => this.on.stage(2));
      at(330, () => this.on.stage(3));
      at(480, () => this.on.stage(4));
      at(680, () => this.on.stage(5));
      at(830, () => this.endIntro());
    }
    at(CONNECTING_AFTER_MS, () => {
      if (this.restoring) this.on.connecting();
    });
    this.maybeFinish();
  }

  session(restoring: boolean, leadsToSignIn: boolean): void {
    this.restoring = restoring;
    this.leadsToSignIn = leadsToSignIn;
    this.maybeFinish();
  }

  stop(): void {
    this.timers.forEach(clearTimeout);
    this.timers = [];
  }

  private endIntro(): void {
    this.introDone = true;
    this.maybeFinish();
  }

  private maybeFinish(): void {
    if (this.finished || !this.introDone || this.restoring) return;
    this.finished = true;
    if (this.leadsToSignIn && this.mode === 'full') {
      this.on.settle();
      this.timers.push(setTimeout(() => this.on.done(true), SETTLE_MS));
    } else {
      this.on.done(this.mode !== 'off');
    }
  }
}

export interface Box {
  left: number;
  top: number;
  width: number;
}

/**
 * The transform that carries the text at `from` onto the text at `to`, for an element whose own box is
 * `host`. Boxes are the text's own (a block around a short word can be the whole column wide, and
 * scaling by that would blow the word up); the origin sits on the text's corner so the scale leaves it
 * in place. Null when either text is not laid out.
 */
export function glideTransform(from: Box, to: Box, host: Box): { origin: string; transform: string } | null {
  if (from.width <= 0 || to.width <= 0) return null;
  const scale = to.width / from.width;
  return {
    origin: `${from.left - host.left}px ${from.top - host.top}px`,
    transform: `translate(${to.left - from.left}px, ${to.top - from.top}px) scale(${scale})`,
  };
}
