// What the frame needs from the room the user is in. The room store owns the real thing and connects
// itself here (`connectRoom`); until a room feature is present nobody is ever in a room.
import { defineStore } from '../../kit/store';

export interface RoomBrief {
  room_code: string;
  room_name: string;
}

export interface RoomLinkState {
  room: RoomBrief | null;
  error: string | null;
  join(code: string): Promise<unknown>;
  leave(): Promise<unknown>;
  /** The leave flow of the room screen, running `after` once the room is left. */
  leaveFlow(after?: () => void): void;
  setError(text: string | null): void;
}

export const RoomLink = defineStore<RoomLinkState>((set, get) => ({
  room: null,
  error: null,
  join: async () => null,
  leave: async () => set({ room: null }),
  leaveFlow: (after) => {
    void get()
      .leave()
      .then(() => after?.());
  },
  setError: (text) => set({ error: text }),
}));

/** Called by the room store to take over the operations; fields are then mirrored with setState. */
export function connectRoom(
  ops: Partial<Pick<RoomLinkState, 'join' | 'leave' | 'leaveFlow' | 'setError'>>,
): void {
  RoomLink.setState(ops);
}

export const roomName = (r: RoomBrief) => r.room_name.trim() || r.room_code;
