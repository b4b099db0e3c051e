// Asks for something again a while after the last answer, but only while the page is seen: a hidden
// page asks nothing, and coming back into view or back online asks at once. One question at a time
// (a slow answer delays the next question rather than piling them up); an answer that arrives after
// `stop` goes nowhere.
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
  /** Asks at once when visible, then an interval after each answer. */
  start(): void;
  stop(): void;
  /** Asks at once unless a question is out (its answer then sets the next time). */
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
  let timer: ReturnType<typeof setTimeout> | undefined;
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
        scheduleNext();
        options.onResult?.(result);
      },
      (error: unknown) => {
        if (!gen.isCurrent(g)) return;
        pending = false;
        scheduleNext();
        options.onError?.(error);
      },
    );
  };

  const halt = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  function scheduleNext() {
    halt();
    if (!running) return;
    timer = setTimeout(() => {
      timer = undefined;
      if (running && isVisible()) ask();
    }, options.intervalMs);
  }

  const refresh = () => {
    halt();
    if (!running || !isVisible()) return;
    ask();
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
