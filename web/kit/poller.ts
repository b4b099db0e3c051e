// Asks for something again every so often, but only while the page is seen: a hidden page asks nothing,
// and coming back into view or back online asks at once. One question at a time; an answer that
// arrives after `stop` goes nowhere.
import { createGeneration } from './generation';

export interface PollerOptions<T> {
  run: () => Promise<T>;
  intervalMs: number;
  onResult?: (result: T) => void;
  onError?: (error: unknown) => void;
  isVisible?: () => boolean;
  /** Subscribes to changes of visibility; returns the removal. */
  onVisibilityChange?: (listener: () => void) => () => void;
  /** Subscribes to the connection coming back; returns the removal. */
  onConnectivityBack?: (listener: () => void) => () => void;
}

export interface Poller {
  /** Asks at once when visible, then every interval. */
  start(): void;
  stop(): void;
  /** Asks at once (unless a question is out) and counts the interval from now. */
  refresh(): void;
}

const documentVisible = (): boolean =>
  typeof document === 'undefined' || document.visibilityState !== 'hidden';

function documentVisibilityChange(listener: () => void): () => void {
  if (typeof document === 'undefined') return () => {};
  document.addEventListener('visibilitychange', listener);
  return () => document.removeEventListener('visibilitychange', listener);
}

export function createPoller<T>(options: PollerOptions<T>): Poller {
  const isVisible = options.isVisible ?? documentVisible;
  const onVisibilityChange = options.onVisibilityChange ?? documentVisibilityChange;
  const gen = createGeneration();
  let running = false;
  let pending = false;
  let timer: ReturnType<typeof setInterval> | undefined;
  let unsubscribe: (() => void)[] = [];

  const ask = () => {
    if (pending) return;
    pending = true;
    const g = gen.current();
    let answer: Promise<T>;
    try {
      answer = options.run();
    } catch (e) {
      answer = Promise.reject(e);
    }
    answer.then(
      (result) => {
        if (!gen.isCurrent(g)) return;
        pending = false;
        options.onResult?.(result);
      },
      (error: unknown) => {
        if (!gen.isCurrent(g)) return;
        pending = false;
        options.onError?.(error);
      },
    );
  };

  const halt = () => {
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
  };

  const refresh = () => {
    halt();
    if (!running || !isVisible()) return;
    ask();
    timer = setInterval(ask, options.intervalMs);
  };

  const stop = () => {
    if (!running) return;
    running = false;
    halt();
    for (const off of unsubscribe) off();
    unsubscribe = [];
    // A question still out belongs to the stopped run: its answer is dropped and it blocks nothing.
    gen.next();
    pending = false;
  };

  return {
    start() {
      stop();
      running = true;
      unsubscribe = [onVisibilityChange(() => (isVisible() ? refresh() : halt()))];
      if (options.onConnectivityBack) unsubscribe.push(options.onConnectivityBack(refresh));
      refresh();
    },
    stop,
    refresh,
  };
}
