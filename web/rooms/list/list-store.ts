// The open rooms the service lists for the user, loaded on opening the section and on request.
import { errorText } from '../../core/api';
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { RoomApi } from '../api';
import type { Room } from '../types';

export interface RoomListState {
  rooms: Room[];
  loading: boolean;
  /** Why the last load failed, as the service put it; null after a good load. */
  error: string | null;
  load(): Promise<void>;
}

export type RoomListStore = Store<RoomListState>;

export function createRoomListStore(api: Pick<typeof RoomApi, 'listPublic'>): RoomListStore {
  const gen = createGeneration();
  return defineStore<RoomListState>((set) => ({
    rooms: [],
    loading: false,
    error: null,
    async load() {
      const g = gen.next();
      set({ loading: true });
      try {
        const rooms = await api.listPublic('', 40);
        if (gen.isCurrent(g)) set({ rooms, error: null });
      } catch (e) {
        if (gen.isCurrent(g)) set({ error: errorText(e) });
      } finally {
        if (gen.isCurrent(g)) set({ loading: false });
      }
    },
  }));
}

export const RoomListStore = createRoomListStore(RoomApi);
