// The leave flow, the pending "watched" answers and the evening card as this page runs them: over
// the room store, the service and the signed-in user.
import { onConnectivityRestored } from '../../core/api';
import { SessionStore } from '../../core/session/session-store';
import { localArea } from '../../kit/local-store';
import { RoomApi } from '../api';
import { EveningStore } from '../evening/app-evening';
import { RoomStore } from '../room-store';
import { createWatchVerdictStore } from './leave-flow';
import { createPendingWatched } from './pending-watched';

export const pendingWatched = createPendingWatched({
  storage: localArea,
  userId: () => SessionStore.getState().user?.id ?? null,
  send: (film, watched) => RoomApi.setWatched(film, watched),
});

export const WatchVerdictStore = createWatchVerdictStore({
  held: () => {
    const s = RoomStore.getState();
    return s.room ? { code: s.room.room_code, hasFilm: !!s.film?.film } : null;
  },
  verdict: (code) => RoomApi.watchVerdict(code),
  leave: () => RoomStore.getState().leave(),
  record: (film, watched) => pendingWatched.record(film, watched),
  lookForEvening: () => void EveningStore.getState().lookAfterLeave(),
  setTimeout: (fn, ms) => window.setTimeout(fn, ms),
  clearTimeout: (h) => window.clearTimeout(h as number),
});

/** While the frame is shown: answers go out at once, when the page is seen again and when the network returns. */
export function flushWatchedWhileShown(): () => void {
  const flush = () => void pendingWatched.flush();
  const onVisible = () => {
    if (document.visibilityState === 'visible') flush();
  };
  flush();
  document.addEventListener('visibilitychange', onVisible);
  const offNet = onConnectivityRestored(flush);
  return () => {
    document.removeEventListener('visibilitychange', onVisible);
    offNet();
  };
}
