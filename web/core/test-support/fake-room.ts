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
    joining: false,
    join: async () => null,
    leave: async () => set({ room: null }),
    leaveFlow: (after) =>
      void get()
        .leave()
        .then(() => after?.()),
    setError: (text) => set({ error: text }),
  }));
  // The same view object while its fields stay, as selectors expect.
  let last: RoomView = { room: null, error: null, joining: false };
  const view = (s: FakeRoomState): RoomView => {
    if (s.room !== last.room || s.error !== last.error || s.joining !== last.joining)
      last = { room: s.room, error: s.error, joining: s.joining };
    return last;
  };
  provideRoomPort({
    current: () => view(store.getState()),
    use: (select) => store((s) => select(view(s))),
    subscribe: (listener) =>
      store.subscribe((s, prev) =>
        listener(view(s), { room: prev.room, error: prev.error, joining: prev.joining }),
      ),
    join: (code) => store.getState().join(code),
    leave: () => store.getState().leave(),
    leaveFlow: (after) => store.getState().leaveFlow(after),
    setError: (text) => store.getState().setError(text),
  });
  return store;
}
