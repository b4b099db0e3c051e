// Global stores: a plain record of fields and operations created once per page. `getState`, `setState`
// (a shallow merge) and `subscribe` work outside React; inside, call the store with a selector.
import { create, type StateCreator, type StoreApi, type UseBoundStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';

export type Store<T> = UseBoundStore<StoreApi<T>>;

export function defineStore<T>(init: StateCreator<T, [], []>): Store<T> {
  return create<T>()(init);
}

/** Selector result compared field by field, for selecting several fields at once. */
export { useShallow };
