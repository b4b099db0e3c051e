// A search that runs a while after the last keystroke: a newer keystroke cancels the pending run, and an
// answer to an older query never overwrites a newer one.
import { createGeneration } from './generation';

export interface QueryState<T> {
  /** The trimmed query; empty means nothing is asked. */
  query: string;
  result: T | null;
  pending: boolean;
  error: unknown;
}

export interface LatestQuery {
  set(text: string): void;
  dispose(): void;
}

export function createLatestQuery<T>(options: {
  run: (query: string) => Promise<T>;
  delayMs: number;
  onChange: (state: QueryState<T>) => void;
}): LatestQuery {
  const gen = createGeneration();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let state: QueryState<T> = { query: '', result: null, pending: false, error: null };
  const emit = (next: QueryState<T>) => {
    state = next;
    options.onChange(state);
  };

  return {
    set(text) {
      const query = text.trim();
      clearTimeout(timer);
      const g = gen.next();
      if (!query) {
        emit({ query, result: null, pending: false, error: null });
        return;
      }
      // What was found for the previous query stays on screen until this one answers.
      emit({ ...state, query, pending: true, error: null });
      timer = setTimeout(() => {
        options.run(query).then(
          (result) => gen.isCurrent(g) && emit({ query, result, pending: false, error: null }),
          (error: unknown) => gen.isCurrent(g) && emit({ query, result: null, pending: false, error }),
        );
      }, options.delayMs);
    },
    dispose() {
      clearTimeout(timer);
      gen.next();
    },
  };
}
