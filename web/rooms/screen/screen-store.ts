// What the room screen shows around the player: cinema mode and the one side panel that is open.
// Kept outside the components so the header, the tiles and the keys all move the same state.
import { defineStore, type Store } from '../../kit/store';

export type PeopleTab = 'people' | 'invite';
export type SidePanel = { kind: 'people'; tab: PeopleTab } | { kind: 'notes' } | { kind: 'discover' } | null;

export interface RoomScreenState {
  cinema: boolean;
  panel: SidePanel;
  setCinema(on: boolean): void;
  toggleCinema(): void;
  /** Opens the participants panel on a tab; opening one panel closes the others. */
  openPeople(tab: PeopleTab): void;
  /** Opens the panel, or closes it when it is already the open one. */
  togglePanel(kind: 'notes' | 'discover'): void;
  closePanel(): void;
  /** Back to the plain screen, for the next room. */
  reset(): void;
}

export const createRoomScreenStore = (): Store<RoomScreenState> =>
  defineStore<RoomScreenState>((set, get) => ({
    cinema: false,
    panel: null,
    setCinema: (on) => set({ cinema: on }),
    toggleCinema: () => set({ cinema: !get().cinema }),
    openPeople: (tab) => set({ panel: { kind: 'people', tab } }),
    togglePanel: (kind) => set({ panel: get().panel?.kind === kind ? null : { kind } }),
    closePanel: () => set({ panel: null }),
    reset: () => set({ cinema: false, panel: null }),
  }));

export const RoomScreenStore = createRoomScreenStore();
