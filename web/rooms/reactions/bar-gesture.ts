// The reaction bar's pointer rules: a press marks an emoji, holding it starts a burst, moving while
// bursting moves the burst, and a release near the bar without a burst is a tap.
import { TIMED_REACTION_EMOJI } from './emoji';
import type { TimerHandle, Timers } from '../timers';
import { cellAt, HOLD_MS, type ReactionEngine } from './reaction-engine';

/** A release further than this above or below the bar is no tap. */
export const TAP_SLOP_PX = 80;

export interface BarRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface BarGesture {
  down(x: number, rect: BarRect): void;
  move(x: number, rect: BarRect): void;
  up(y: number, rect: BarRect): void;
  cancel(): void;
  /** The index of the pressed emoji, or null. */
  pressed(): number | null;
}

export function createBarGesture(
  engine: Pick<ReactionEngine, 'tap' | 'startBurst' | 'stopBurst'>,
  timers: Timers,
  onChange: () => void = () => {},
): BarGesture {
  const emojis = TIMED_REACTION_EMOJI;
  let pressed: number | null = null;
  let hold: TimerHandle | null = null;
  let bursting = false;

  const cell = (x: number, r: BarRect) => cellAt(x, r.left, r.width, emojis.length);
  function reset(): void {
    if (hold !== null) timers.clearTimeout(hold);
    hold = null;
    if (bursting) engine.stopBurst();
    bursting = false;
    pressed = null;
    onChange();
  }

  return {
    down(x, rect) {
      reset();
      pressed = cell(x, rect);
      hold = timers.setTimeout(() => {
        hold = null;
        if (pressed === null) return;
        bursting = true;
        engine.startBurst(emojis[pressed]);
      }, HOLD_MS);
      onChange();
    },
    move(x, rect) {
      if (pressed === null) return;
      const next = cell(x, rect);
      if (next === pressed) return;
      pressed = next;
      if (bursting) engine.startBurst(emojis[next]);
      onChange();
    },
    up(y, rect) {
      if (pressed === null) return;
      const emoji = emojis[pressed];
      const wasBurst = bursting;
      const near = y >= rect.top - TAP_SLOP_PX && y <= rect.top + rect.height + TAP_SLOP_PX;
      reset();
      if (!wasBurst && near) engine.tap(emoji);
    },
    cancel: reset,
    pressed: () => pressed,
  };
}
