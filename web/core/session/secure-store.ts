// Secrets: the OS credential store through the shell, local storage under `zeyo.secure.` in a browser.
import { invoke, isDesktop } from '../shell';

const PREFIX = 'zeyo.secure.';

export const SecureStore = {
  /** Inside the shell a failure rejects with the shell's text; in a browser storage errors read as none. */
  async get(key: string): Promise<string | null> {
    if (isDesktop()) {
      const value = await invoke<string | null>('secure_get', { key });
      return typeof value === 'string' ? value : null;
    }
    try {
      return localStorage.getItem(PREFIX + key);
    } catch {
      return null;
    }
  },

  async set(key: string, value: string): Promise<void> {
    if (isDesktop()) {
      await invoke('secure_set', { key, value });
      return;
    }
    try {
      localStorage.setItem(PREFIX + key, value);
    } catch {
      // Storage full or blocked: the session still works until the tab closes.
    }
  },

  async delete(key: string): Promise<void> {
    if (isDesktop()) {
      await invoke('secure_delete', { key });
      return;
    }
    try {
      localStorage.removeItem(PREFIX + key);
    } catch {
      // Nothing to do: a blocked storage holds nothing of ours.
    }
  },
};
