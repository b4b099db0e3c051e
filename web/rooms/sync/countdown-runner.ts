// Runs the room's shared countdown: follows the announced target, ticks while it is near, shows
// what goes over the player and starts once, at the target itself rather than up to a tick late.
// What a start does to the player and the room is the caller's.
import type { ServerClock } from '../clock';
import type { TimerHandle, Timers } from '../timers';
import { COUNTDOWN_TICK_MS, countdownActive, countdownFace, type CountdownFace } from './countdown';

export interface CountdownDeps {
  /** The shared start (service-clock epoch ms), or null. */
  target(): number | null;
  clock: Pick<ServerClock, 'serverNow'>;
  timers: Timers;
  /** Called on every change of what shows over the player. */
  show(face: CountdownFace): void;
  /** Called once per target, when it is reached (or read late while it may still start). */
  start(target: number): void;
}

export interface CountdownRunner {
  /** Reads the target again; call on every change of the room. */
  follow(): void;
  /** Stops every timer; the runner is not used again. */
  dispose(): void;
}

export function createCountdownRunner(deps: CountdownDeps): CountdownRunner {
  const { clock, timers } = deps;
  let target: number | null = null;
  let ticker: TimerHandle | null = null;
  /** The last tick before the target hands over to this one-shot, so the start is not up to a tick late. */
  let exact: TimerHandle | null = null;
  let fired: number | null = null;
  let shown: CountdownFace = null;
  let disposed = false;

  function show(face: CountdownFace): void {
    if (shown?.kind === face?.kind && shown?.text === face?.text) return;
    shown = face;
    deps.show(face);
  }

  function follow(): void {
    if (disposed) return;
    target = deps.target();
    const active = countdownActive(target, clock.serverNow());
    if (active && ticker === null) {
      ticker = timers.setInterval(read, COUNTDOWN_TICK_MS);
      read();
    } else if (!active) {
      stop();
    }
  }

  function stop(): void {
    if (ticker !== null) timers.clearInterval(ticker);
    ticker = null;
    clearExact();
    show(null);
  }

  function clearExact(): void {
    if (exact !== null) timers.clearTimeout(exact);
    exact = null;
  }

  function read(): void {
    const serverNow = clock.serverNow();
    if (!countdownActive(target, serverNow)) return stop();
    const remaining = target - serverNow;
    // The banner shows the start on this computer's own clock.
    show(countdownFace(remaining, target - (serverNow - timers.now())));
    if (fired === target) return;
    if (remaining <= 0) fire(target);
    else if (remaining <= COUNTDOWN_TICK_MS && exact === null) {
      const at = target;
      exact = timers.setTimeout(() => {
        exact = null;
        if (!disposed && target === at && fired !== at) fire(at);
      }, remaining);
    }
  }

  function fire(at: number): void {
    fired = at;
    clearExact();
    deps.start(at);
  }

  return {
    follow,
    dispose() {
      stop();
      disposed = true;
    },
  };
}
