import type { Store } from '../../kit/store';

/** Puts one of the page's own stores back as the page starts, for tests of screens drawn over it. */
export function resetStore<T>(store: Store<T>): void {
  store.setState(store.getInitialState(), true);
}
