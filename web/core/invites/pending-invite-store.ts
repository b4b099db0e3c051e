import { defineStore } from '../../kit/store';

export interface PendingInviteState {
  /** A room the user was invited into that the frame has not handled yet, in capitals. */
  code: string | null;
  /** The code came from a meeting link (such invitations are not reported as used). */
  fromMeet: boolean;
  setCode(code: string, fromMeet?: boolean): void;
  clear(): void;
}

export const PendingInviteStore = defineStore<PendingInviteState>((set) => ({
  code: null,
  fromMeet: false,
  setCode: (code, fromMeet = false) => set({ code: code.toUpperCase(), fromMeet }),
  clear: () => set({ code: null, fromMeet: false }),
}));

export function usePendingInvite<T>(selector: (s: PendingInviteState) => T): T {
  return PendingInviteStore(selector);
}

export const PENDING_JOIN_KEY = 'zeyo.pendingJoin';
export const PENDING_MEET_KEY = 'zeyo.pendingMeet';

export function sessionGet(key: string): string | null {
  try {
    return sessionStorage.getItem(key);
  } catch {
    return null;
  }
}

export function sessionSet(key: string, value: string | null): void {
  try {
    if (value === null) sessionStorage.removeItem(key);
    else sessionStorage.setItem(key, value);
  } catch {
    // private mode or a full storage: the invitation then lives only as long as the page
  }
}
