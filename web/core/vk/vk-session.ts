// The main page's view of the VK sign-in inside the shell, and the doors to the login window and picker.
import { defineStore } from '../../kit/store';
import { invoke, isDesktop, listen, type Unlisten } from '../shell';
import { VK_VIDEO_ORIGIN } from './sites';

export interface VkSessionState {
  /** Last answer of the shell; null until it answers, and always outside the shell. */
  signedIn: boolean | null;
  /** Grows on every sign-in change, so a VK player can reload under the new account. */
  epoch: number;
  refresh: () => Promise<void>;
  signOut: () => Promise<void>;
}

export const VkSessionStore = defineStore<VkSessionState>((set) => ({
  signedIn: null,
  epoch: 0,
  refresh: async () => {
    if (!isDesktop()) return;
    try {
      set({ signedIn: (await invoke<boolean>('vk_session_status')) === true });
    } catch {
      set({ signedIn: null });
    }
  },
  signOut: async () => {
    if (!isDesktop()) return;
    // The shell's answer does not matter: the card shows signed-out at once either way.
    await invoke('vk_sign_out').catch(() => undefined);
    set((s) => ({ signedIn: false, epoch: s.epoch + 1 }));
  },
}));

let stopWatching: Unlisten | null = null;

/** Inside the shell: follow the shell's sign-in changes, then ask once. */
export function startVkSession(): void {
  if (!isDesktop() || stopWatching) return;
  stopWatching = listen<unknown>('vk-session-changed', (payload) => {
    VkSessionStore.setState((s) => ({ signedIn: payload === true, epoch: s.epoch + 1 }));
  });
  void VkSessionStore.getState().refresh();
}

/** For tests: forget the listener so the next start listens again. */
export function stopVkSession(): void {
  stopWatching?.();
  stopWatching = null;
}

export function openVkLogin(): void {
  if (isDesktop()) {
    invoke('vk_open_login').catch(() => undefined);
    return;
  }
  window.open(`${VK_VIDEO_ORIGIN}/login`, 'zeyo-vk-login', 'width=900,height=720');
}

export type PickerSite = 'vk' | 'rutube';
export interface PickedMedia {
  url: string;
  title: string;
}

/** Opens (or focuses) the shell's picker; only offered inside the shell. */
export function openMediaPicker(site: PickerSite): void {
  invoke('media_picker_open', { site }).catch(() => undefined);
}

/** Calls the handler with every choice made in the picker; returns the function that stops it. The bridge
 * holds the handler at once, so stopping right away also works. */
export function onMediaPicked(handler: (media: PickedMedia) => void): Unlisten {
  return listen<unknown>('media-picked', (payload) => {
    const p = payload as Partial<PickedMedia> | null;
    if (!p || typeof p.url !== 'string') return;
    handler({ url: p.url, title: typeof p.title === 'string' ? p.title : '' });
  });
}
