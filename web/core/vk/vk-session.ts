// The main page's view of the VK sign-in inside the shell, and the doors to the login window and picker.
import { defineStore, type Store } from '../../kit/store';
import { platform, type Unlisten, type VkSession } from '../platform';
import type { LinkedPage, PickerSite } from '../shell-wires';
import { VK_VIDEO_ORIGIN } from './sites';

export type { PickerSite };
export type PickedMedia = LinkedPage;

export interface VkSessionState {
  /** Last answer of the shell; null until it answers, and always outside the shell. */
  signedIn: boolean | null;
  /** Grows on every sign-in change, so a VK player can reload under the new account. */
  epoch: number;
  refresh: () => Promise<void>;
  signOut: () => Promise<void>;
  /** Follows the shell's sign-in changes, then asks once; answers the function that stops following. */
  watch: () => Unlisten;
}

/** `session` is the shell's VK sign-in, or null where the page cannot see it (a browser). */
export function createVkSessionStore(session: () => VkSession | null): Store<VkSessionState> {
  return defineStore<VkSessionState>((set, get) => ({
    signedIn: null,
    epoch: 0,
    refresh: async () => {
      const s = session();
      if (!s) return;
      try {
        set({ signedIn: await s.status() });
      } catch {
        set({ signedIn: null });
      }
    },
    signOut: async () => {
      const s = session();
      if (!s) return;
      // The shell's answer does not matter: the card shows signed-out at once either way.
      await s.signOut().catch(() => undefined);
      set((st) => ({ signedIn: false, epoch: st.epoch + 1 }));
    },
    watch: () => {
      const s = session();
      if (!s) return () => {};
      const stop = s.onChange((signedIn) => set((st) => ({ signedIn, epoch: st.epoch + 1 })));
      void get().refresh();
      return stop;
    },
  }));
}

export const VkSessionStore = createVkSessionStore(() => platform().vkSession);

let watching: Unlisten | null = null;

/** Once per page, inside the shell: follow the shell's sign-in changes, then ask once. */
export function startVkSession(): void {
  watching ??= VkSessionStore.getState().watch();
}

export const openVkLogin = (): void => platform().openVkLogin(`${VK_VIDEO_ORIGIN}/login`);

/** Opens (or focuses) the shell's picker; only offered inside the shell. */
export const openMediaPicker = (site: PickerSite): void => platform().mediaPicker?.open(site);

/** Calls the handler with every choice made in the picker; returns the function that stops it. The bridge
 * holds the handler at once, so stopping right away also works. */
export function onMediaPicked(handler: (media: PickedMedia) => void): Unlisten {
  return platform().mediaPicker?.onPicked(handler) ?? (() => {});
}
