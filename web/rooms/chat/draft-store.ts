// The composer's unsent text, per room, outside the composer: the side column goes away in cinema
// mode and comes back, and what the user was typing must come back with it.
import { defineStore, type Store } from '../../kit/store';

export interface ChatDraftState {
  drafts: Readonly<Record<string, string>>;
  /** Sets a room's draft; a function gets the draft as it is now (for a send that failed meanwhile). */
  write(room: string, text: string | ((current: string) => string)): void;
  clear(): void;
}

export const createChatDraftStore = (): Store<ChatDraftState> =>
  defineStore<ChatDraftState>((set, get) => ({
    drafts: {},
    write(room, text) {
      const { [room]: current = '', ...rest } = get().drafts;
      const next = typeof text === 'function' ? text(current) : text;
      set({ drafts: next ? { ...rest, [room]: next } : rest });
    },
    clear: () => set({ drafts: {} }),
  }));

export const ChatDraft = createChatDraftStore();
