// The rooms feature plugged into the application: the frame reads the room through the port, the
// room screen fills its slot, and at start the channel learns about the network and the page's
// visibility.
import { onConnectivityRestored } from '../core/api';
import {
  addFrameTask,
  addStartTask,
  provideRoomPort,
  registerOverlay,
  registerPageView,
  registerRoomScreen,
  registerSectionView,
  registerSettingsPage,
  type RoomPort,
  type RoomView,
} from '../core/plug-in';
import { lazyView } from '../kit/lazy-view';
import { onBlocked, onUnblocked } from '../social/people';
import { once } from '../kit/once';
import { roomChannel, type RoomChannel } from './channel/room-channel';
import { RoomStore, type RoomState, type RoomStoreApi } from './room-store';
import { RoomScreenStore } from './screen-store';
import { RoomListStore } from './list/list-store';
import { EveningCardDialog } from './evening/evening-card';
import { flushWatchedWhileShown, WatchVerdictStore } from './leave/app-leave';
import { WatchQuestionDialog } from './leave/watch-question';

/** The port over a room store. The view is the same object while its fields are unchanged,
 * so React selectors that return it stay stable. Without a leave flow of its own, leaving is plain. */
export function roomPortOf(store: RoomStoreApi, leaveFlow?: RoomPort['leaveFlow']): RoomPort {
  let last: RoomView = { room: null, error: null, joining: false };
  const view = (s: RoomState): RoomView => {
    if (s.room !== last.room || s.error !== last.error || s.joining !== last.joining)
      last = { room: s.room, error: s.error, joining: s.joining };
    return last;
  };
  const leave = () => store.getState().leave();
  return {
    current: () => view(store.getState()),
    use: (select) => store((s) => select(view(s))),
    subscribe: (listener) => {
      let prev = view(store.getState());
      return store.subscribe((s) => {
        const next = view(s);
        const before = prev;
        prev = next;
        listener(next, before);
      });
    },
    join: (code) => store.getState().join(code),
    leave,
    leaveFlow: leaveFlow ?? ((after) => void leave().then(() => after?.())),
    setError: (text) => store.setState({ error: text }),
  };
}

/** A block or unblock made on another screen shows in the room chat at once. */
export function followBlocks(store: RoomStoreApi): () => void {
  const offBlocked = onBlocked((id) => {
    const { blocked } = store.getState();
    if (!blocked.has(id)) store.setState({ blocked: new Set([...blocked, id]) });
  });
  const offUnblocked = onUnblocked((id) => {
    const { blocked } = store.getState();
    if (!blocked.has(id)) return;
    const next = new Set(blocked);
    next.delete(id);
    store.setState({ blocked: next });
  });
  return () => {
    offBlocked();
    offUnblocked();
  };
}

/** Start-up work of the channel: back at once when the network returns, and told whether it is seen. */
export function watchPage(channel: RoomChannel): void {
  onConnectivityRestored(() => channel.reconnectNow());
  const visible = () => document.visibilityState === 'visible';
  channel.setAppActive(visible());
  document.addEventListener('visibilitychange', () => channel.setAppActive(visible()));
}

export const register = once(() => {
  provideRoomPort(roomPortOf(RoomStore, (after) => void WatchVerdictStore.getState().leaveFlow(after)));
  // The screens load when first shown: the start (sign-in above all) never parses them.
  registerRoomScreen(lazyView(() => import('./screen/room-screen').then((m) => m.RoomScreen)));
  registerOverlay('watchQuestion', WatchQuestionDialog);
  registerOverlay('eveningCard', EveningCardDialog);
  addFrameTask(flushWatchedWhileShown);
  // Every room starts on the plain screen.
  RoomStore.subscribe((s, prev) => {
    if (s.room?.room_code !== prev.room?.room_code) RoomScreenStore.getState().reset();
  });
  addStartTask(() => watchPage(roomChannel));
  followBlocks(RoomStore);
  registerSectionView(
    'rooms',
    lazyView(() => import('./list/rooms-section').then((m) => m.RoomsSection)),
  );
  registerPageView(
    'createRoom',
    lazyView(() => import('./create/create-page').then((m) => m.CreateRoomPage)),
  );
  registerSettingsPage(
    'voice',
    lazyView(() => import('./voice/voice-page').then((m) => m.VoicePage)),
  );
  // A list that failed offline loads again when the network returns.
  onConnectivityRestored(() => {
    if (RoomListStore.getState().error) void RoomListStore.getState().load();
  });
});
