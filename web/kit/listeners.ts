// A set of callbacks that can be told something. Adding returns its own removal; one callback that
// throws does not keep the message from the others.
export interface Listeners<A extends unknown[]> {
  add(fn: (...args: A) => void): () => void;
  emit(...args: A): void;
  readonly size: number;
  clear(): void;
}

export function createListeners<A extends unknown[] = []>(): Listeners<A> {
  const fns = new Set<(...args: A) => void>();
  return {
    add(fn) {
      fns.add(fn);
      return () => {
        fns.delete(fn);
      };
    },
    emit(...args) {
      for (const fn of [...fns]) {
        try {
          fn(...args);
        } catch (e) {
          console.warn('listener', e);
        }
      }
    },
    get size() {
      return fns.size;
    },
    clear() {
      fns.clear();
    },
  };
}
