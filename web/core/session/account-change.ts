// One signal for "the signed-in person changed" (sign-out, or another account signing in): stores that
// hold someone's social data drop it on this, so nothing of one account shows under the next.
import { createListeners } from '../../kit/listeners';
import { SessionStore } from './session-store';

export interface SignedInPerson {
  getState(): { user: { id: string } | null };
  subscribe(listener: (s: { user: { id: string } | null }) => void): () => void;
}

export interface AccountChange {
  /** Called after the person changes; returns its own removal. */
  add(listener: () => void): () => void;
}

/**
 * Fires when a known person goes (signing out) or is replaced by another one. The restored session's
 * placeholder (`cached`) is not a person yet, so it neither fires nor hides the person behind it; a first
 * sign-in has nothing to drop and does not fire.
 */
export function createAccountChange(session: SignedInPerson): AccountChange {
  const listeners = createListeners();
  const person = (id: string | undefined) => (id && id !== 'cached' ? id : null);
  let last: string | null = null;
  let unsubscribe: (() => void) | null = null;

  const watch = () => {
    last = person(session.getState().user?.id);
    unsubscribe = session.subscribe((s) => {
      const id = s.user?.id;
      if (id === 'cached') return;
      const now = person(id);
      if (now === last) return;
      const had = last;
      last = now;
      if (had !== null) listeners.emit();
    });
  };

  return {
    add(listener) {
      if (!unsubscribe) watch();
      return listeners.add(listener);
    },
  };
}

const accountChange = createAccountChange(SessionStore);

/** Runs `listener` every time the signed-in person changes; returns its removal. */
export const onAccountChange = (listener: () => void): (() => void) => accountChange.add(listener);
