import { tabArea } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';

export interface PendingInviteState {
  /** A room the user was invited into that the frame has not handled yet, in capitals. */
  code: string | null;
  /** The code came from a meeting link (such invitations are not reported as used). */
  fromMeet: boolean;
  setCode(code: string, fromMeet?: boolean): void;
  clear(): void;
}

export const createPendingInviteStore = (): Store<PendingInviteState> =>
  defineStore<PendingInviteState>((set) => ({
    code: null,
    fromMeet: false,
    setCode: (code, fromMeet = false) => set({ code: code.toUpperCase(), fromMeet }),
    clear: () => set({ code: null, fromMeet: false }),
  }));

export const PendingInviteStore = createPendingInviteStore();

export function usePendingInvite<T>(selector: (s: PendingInviteState) => T): T {
  return PendingInviteStore(selector);
}

export const PENDING_JOIN_KEY = 'zeyo.pendingJoin';
export const PENDING_MEET_KEY = 'zeyo.pendingMeet';

export const sessionGet = (key: string): string | null => tabArea.read(key);

/** In private mode or with a full storage the invitation lives only as long as the page. */
export function sessionSet(key: string, value: string | null): void {
  if (value === null) tabArea.remove(key);
  else tabArea.write(key, value);
}
