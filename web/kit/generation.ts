// Guards asynchronous results: start work with `next()`, and drop its result unless `isCurrent` still holds.
export interface Generation {
  /** Starts a new generation; every earlier one becomes stale. */
  next(): number;
  current(): number;
  isCurrent(gen: number): boolean;
  /** Runs `task` under a new generation; resolves to its value, or to `stale` when overtaken meanwhile. */
  run<T>(task: () => Promise<T>): Promise<{ stale: false; value: T } | { stale: true }>;
}

export function createGeneration(): Generation {
  let gen = 0;
  return {
    next: () => ++gen,
    current: () => gen,
    isCurrent: (g) => g === gen,
    async run(task) {
      const g = ++gen;
      const value = await task();
      return g === gen ? { stale: false, value } : { stale: true };
    },
  };
}
