// The people the user blocked, loaded each time the card shows. One unblock at a time; a row goes only
// once the service agreed, and the unblock is announced so other lists take the person back.
import { errorText } from '../../core/api';
import { onAccountChange } from '../../core/session/account-change';
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { unblockPerson, type UserSummary } from '../people';
import { privacyApi, type PrivacyApi } from './api';

export interface BlockedState {
  status: 'idle' | 'loading' | 'failed' | 'ready';
  people: UserSummary[];
  loadError: string | null;
  /** The person being unblocked. */
  unblocking: string | null;
  unblockError: string | null;
  load(): Promise<void>;
  unblock(userId: string): Promise<void>;
}

export interface BlockedDeps {
  api: Pick<PrivacyApi, 'blocks'>;
  /** Null when done, else the failure's text. */
  unblock: (userId: string) => Promise<string | null>;
  onAccountChange: (fn: () => void) => unknown;
}

const initial = {
  status: 'idle' as BlockedState['status'],
  people: [] as UserSummary[],
  loadError: null as string | null,
  unblocking: null as string | null,
  unblockError: null as string | null,
};

export function createBlockedStore(deps: BlockedDeps): Store<BlockedState> {
  const loads = createGeneration();
  const account = createGeneration();

  const store = defineStore<BlockedState>((set, get) => ({
    ...initial,

    async load() {
      const g = loads.next();
      set({ status: 'loading', loadError: null, unblockError: null });
      try {
        const people = await deps.api.blocks();
        if (loads.isCurrent(g)) set({ status: 'ready', people });
      } catch (e) {
        if (loads.isCurrent(g)) set({ status: 'failed', loadError: errorText(e) });
      }
    },

    async unblock(userId) {
      if (get().unblocking !== null) return;
      const acc = account.current();
      set({ unblocking: userId, unblockError: null });
      const failure = await deps.unblock(userId);
      if (!account.isCurrent(acc)) return;
      if (failure === null)
        set((s) => ({ people: s.people.filter((p) => p.id !== userId), unblocking: null }));
      else set({ unblockError: `Не удалось разблокировать. ${failure}`, unblocking: null });
    },
  }));

  deps.onAccountChange(() => {
    loads.next();
    account.next();
    store.setState(initial);
  });
  return store;
}

export const BlockedStore = createBlockedStore({
  api: privacyApi,
  unblock: (userId) => unblockPerson(userId),
  onAccountChange,
});
