// The user's privacy settings. A change shows at once and goes to the service with only the fields that
// changed; a failure brings the previous record back and says so. While one change is saving the page
// offers no other (its controls are disabled), so no change the screen showed is ever lost.
import { errorText } from '../../core/api';
import { onAccountChange } from '../../core/session/account-change';
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { privacyApi, type PrivacyApi } from './api';
import type { Privacy, PrivacyChange } from './types';

export const SAVE_FAILED = 'Не удалось сохранить. Проверь соединение.';

export interface PrivacyState {
  /** `idle` before the first load. */
  status: 'idle' | 'loading' | 'failed' | 'ready';
  record: Privacy | null;
  loadError: string | null;
  saving: boolean;
  saveError: string | null;
  load(): Promise<void>;
  /** Applies the change at once and saves it; does nothing while another change saves. */
  change(patch: PrivacyChange): Promise<void>;
}

export interface PrivacyDeps {
  api: Pick<PrivacyApi, 'privacy' | 'setPrivacy'>;
  onAccountChange: (fn: () => void) => unknown;
}

const initial = {
  status: 'idle' as PrivacyState['status'],
  record: null as Privacy | null,
  loadError: null as string | null,
  saving: false,
  saveError: null as string | null,
};

const same = (a: unknown, b: unknown) =>
  Array.isArray(a) && Array.isArray(b) ? a.length === b.length && a.every((x, i) => x === b[i]) : a === b;

/** The fields of `patch` whose value differs from the record's. */
export function changedFields(record: Privacy, patch: PrivacyChange): PrivacyChange {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined && !same(record[key as keyof Privacy], value)) out[key] = value;
  }
  return out as PrivacyChange;
}

export function createPrivacyStore(deps: PrivacyDeps): Store<PrivacyState> {
  const loads = createGeneration();
  const account = createGeneration();

  const store = defineStore<PrivacyState>((set, get) => ({
    ...initial,

    async load() {
      const g = loads.next();
      set({ status: 'loading', loadError: null });
      try {
        const record = await deps.api.privacy();
        if (loads.isCurrent(g)) set({ status: 'ready', record });
      } catch (e) {
        if (loads.isCurrent(g)) set({ status: 'failed', loadError: errorText(e) });
      }
    },

    async change(patch) {
      const { record: prev, saving } = get();
      if (saving || !prev) return;
      const changed = changedFields(prev, patch);
      if (Object.keys(changed).length === 0) return;
      const body: Record<string, unknown> = { ...changed };
      // Who may invite travels with who may write, unchanged.
      if ('privacy_dm' in changed && prev.privacy_invite !== null) body.privacy_invite = prev.privacy_invite;
      const acc = account.current();
      // A load still on its way would put the old record back over this change.
      loads.next();
      set({ record: { ...prev, ...changed }, saving: true, saveError: null, status: 'ready' });
      try {
        const record = await deps.api.setPrivacy(body);
        if (account.isCurrent(acc)) set({ record });
      } catch {
        if (account.isCurrent(acc)) set({ record: prev, saveError: SAVE_FAILED });
      } finally {
        if (account.isCurrent(acc)) set({ saving: false });
      }
    },
  }));

  deps.onAccountChange(() => {
    loads.next();
    account.next();
    store.setState(initial);
  });
  return store;
}

export const PrivacyStore = createPrivacyStore({ api: privacyApi, onAccountChange });
