// Hooks the room state into the frame and the page: the frame's join and leave go to the room store,
// the channel reconnects when the network returns and tells the service whether the page is seen.
import { onConnectivityRestored } from '../core/api';
import { FrameSlots } from '../core/frame/frame-slots';
import { connectRoom, RoomLink } from '../core/frame/room-link';
import { roomChannel } from './channel/room-channel';
import { RoomSoon } from './room-soon';
import { RoomStore } from './store';

let started = false;

export function startRooms(): void {
  if (started) return;
  started = true;
  connectRoom({
    join: (code) => RoomStore.getState().join(code),
    leave: () => RoomStore.getState().leave(),
    setError: (text) => RoomStore.setState({ error: text }),
  });
  const mirror = (s: ReturnType<typeof RoomStore.getState>) => {
    const room = s.room ? { room_code: s.room.room_code, room_name: s.room.room_name } : null;
    const held = RoomLink.getState();
    if (
      held.room?.room_code !== room?.room_code ||
      held.room?.room_name !== room?.room_name ||
      held.error !== s.error
    ) {
      RoomLink.setState({ room, error: s.error });
    }
  };
  mirror(RoomStore.getState());
  RoomStore.subscribe(mirror);
  onConnectivityRestored(() => roomChannel.reconnectNow());
  const visible = () => document.visibilityState === 'visible';
  roomChannel.setAppActive(visible());
  document.addEventListener('visibilitychange', () => roomChannel.setAppActive(visible()));
  FrameSlots.setState({ roomScreen: RoomSoon });
}
