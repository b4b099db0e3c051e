// What happens once when the main page loads, before the root is drawn: the core services, then the
// start tasks the features registered.
import { once } from '../../kit/once';
import { startConnectivityWatch } from '../api';
import { startPrefs } from '../prefs/prefs-store';
import { startTheme } from '../prefs/theme-store';
import { SessionStore } from '../session/session-store';
import { installOverlayFocus } from './overlay-focus';
import { leaveHeldRoom } from './room-port';

export type StartTask = () => void;
const startTasks: StartTask[] = [];

/** Lets a feature run at start right after the preferences (the silent update checks, deep links). */
export function addStartTask(task: StartTask): void {
  startTasks.push(task);
}

export const startApp = once(() => {
  startTheme();
  startPrefs();
  for (const task of startTasks) {
    try {
      task();
    } catch (e) {
      console.warn('start task', e);
    }
  }
  startConnectivityWatch();
  installOverlayFocus();
  // Signing out, by hand or because the token died, takes the user out of the room.
  SessionStore.subscribe((s, prev) => {
    if (s.state === 'unauthorized' && prev.state !== 'unauthorized') leaveHeldRoom();
  });
});
