import { defineStore, type Store } from '../../kit/store';
import { provideRoomPort, type RoomBrief, type RoomView } from '../frame/room-port';

export interface FakeRoomState extends RoomView {
  join(code: string): Promise<unknown>;
  leave(): Promise<unknown>;
  leaveFlow(after?: () => void): void;
  setError(text: string | null): void;
}

export const briefRoom = (room_code: string, room_name = 'Кино'): RoomBrief => ({ room_code, room_name });

/**
 * A room feature for frame tests: a tiny store the test sets fields and operations on, provided to the
 * frame as its room port. Leaving empties the room, joining does nothing unless the test says.
 */
export function fakeRoomPort(): Store<FakeRoomState> {
  const store = defineStore<FakeRoomState>((set, get) => ({
    room: null,
    error: null,
    join: async () => null,
    leave: async () => set({ room: null }),
    leaveFlow: (after) =>
      void get()
        .leave()
        .then(() => after?.()),
    setError: (text) => set({ error: text }),
  }));
  // The same view object while room and error stay, as selectors expect.
  let last: RoomView = { room: null, error: null };
  const view = (s: FakeRoomState): RoomView => {
    if (s.room !== last.room || s.error !== last.error) last = { room: s.room, error: s.error };
    return last;
  };
  provideRoomPort({
    current: () => view(store.getState()),
    use: (select) => store((s) => select(view(s))),
    subscribe: (listener) =>
      store.subscribe((s, prev) => listener(view(s), { room: prev.room, error: prev.error })),
    join: (code) => store.getState().join(code),
    leave: () => store.getState().leave(),
    leaveFlow: (after) => store.getState().leaveFlow(after),
    setError: (text) => store.getState().setError(text),
  });
  return store;
}
