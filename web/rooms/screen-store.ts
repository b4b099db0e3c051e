// What the room screen shows around the player: cinema mode and the one side panel that is open.
// Kept outside the components so the header, the tiles and the keys all move the same state.
import { defineStore, type Store } from '../kit/store';

export type PeopleTab = 'people' | 'invite';
export type SidePanel = { kind: 'people'; tab: PeopleTab } | { kind: 'notes' } | { kind: 'discover' } | null;

export interface RoomScreenState {
  cinema: boolean;
  panel: SidePanel;
  /** The host's timer menu under its tile. */
  timerMenu: boolean;
  setCinema(on: boolean): void;
  toggleCinema(): void;
  /** Opens the participants panel on a tab; opening one panel closes the others. */
  openPeople(tab: PeopleTab): void;
  /** Opens the panel, or closes it when it is already the open one. */
  togglePanel(kind: 'notes' | 'discover'): void;
  closePanel(): void;
  setTimerMenu(open: boolean): void;
  /** Back to the plain screen, for the next room. */
  reset(): void;
}

export const createRoomScreenStore = (): Store<RoomScreenState> =>
  defineStore<RoomScreenState>((set, get) => ({
    cinema: false,
    panel: null,
    timerMenu: false,
    // The tiles go away in cinema mode, and the menu with them; which panel is open is kept.
    setCinema: (on) => set(on ? { cinema: true, timerMenu: false } : { cinema: false }),
    toggleCinema: () => get().setCinema(!get().cinema),
    openPeople: (tab) => set({ panel: { kind: 'people', tab } }),
    togglePanel: (kind) => set({ panel: get().panel?.kind === kind ? null : { kind } }),
    closePanel: () => set({ panel: null }),
    setTimerMenu: (open) => set({ timerMenu: open }),
    reset: () => set({ cinema: false, panel: null, timerMenu: false }),
  }));

export const RoomScreenStore = createRoomScreenStore();
