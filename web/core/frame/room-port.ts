// What the frame needs from the room the user is in, read straight from the room feature's own store.
// The rooms feature provides the port when it registers; until then nobody is ever in a room.
export interface RoomBrief {
  room_code: string;
  room_name: string;
}

export interface RoomView {
  room: RoomBrief | null;
  error: string | null;
  /** A join is running, wherever it was started (a card, a code, an invitation): join buttons wait. */
  joining: boolean;
}

export interface RoomPort {
  /** The current room, join error and whether a join runs, outside React. */
  current(): RoomView;
  /** A React selector over the same fields, re-rendering only when the selected value changes. */
  use<T>(select: (v: RoomView) => T): T;
  /** Called after every change of the room store with the new and the previous view. */
  subscribe(listener: (v: RoomView, prev: RoomView) => void): () => void;
  join(code: string): Promise<unknown>;
  leave(): Promise<unknown>;
  /** The room screen's leave flow, running `after` once the room is left. */
  leaveFlow(after?: () => void): void;
  setError(text: string | null): void;
}

const NO_ROOM: RoomView = { room: null, error: null, joining: false };

const noRooms: RoomPort = {
  current: () => NO_ROOM,
  use: (select) => select(NO_ROOM),
  subscribe: () => () => {},
  join: async () => null,
  leave: async () => null,
  leaveFlow: (after) => after?.(),
  setError: () => {},
};

let port: RoomPort = noRooms;

export function provideRoomPort(p: RoomPort): void {
  port = p;
}

export function roomPort(): RoomPort {
  return port;
}

export const roomName = (r: RoomBrief) => r.room_name.trim() || r.room_code;

/** Leaves the room the user is in, if any (signing out, hiding to the tray). */
export function leaveHeldRoom(): void {
  if (port.current().room) void port.leave();
}
