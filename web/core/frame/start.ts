// What happens once when the main page loads, in this order, before the root is drawn.
import { startConnectivityWatch } from '../api';
import { startInviteHandling } from '../invites/invite-handling';
import { startPrefs } from '../prefs/prefs-store';
import { startTheme } from '../prefs/theme-store';
import { SessionStore } from '../session/session-store';
import { registerSettingsPage } from '../settings/settings-pages';
import { isDesktop } from '../shell';
import { SystemPage } from '../tray/system-page';
import { onHiddenToTray, startTrayHandling } from '../tray/tray';
import { VkCard, startVkSession } from '../vk';
import { installOverlayFocus } from './overlay-focus';
import { RoomLink } from './room-link';

type StartTask = () => void;
const startTasks: StartTask[] = [];

/** Lets a feature run at start right after the preferences (the silent update checks). */
export function addStartTask(task: StartTask): void {
  startTasks.push(task);
}

function leaveRoom(): void {
  if (RoomLink.getState().room) void RoomLink.getState().leave();
}

let started = false;

export function startApp(): void {
  if (started) return;
  started = true;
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
  void startInviteHandling();
  startTrayHandling();
  onHiddenToTray(leaveRoom);
  if (isDesktop()) registerSettingsPage('system', SystemPage);
  registerSettingsPage('playback', VkCard);
  startVkSession();
  // Signing out, by hand or because the token died, takes the user out of the room.
  SessionStore.subscribe((s, prev) => {
    if (s.state === 'unauthorized' && prev.state !== 'unauthorized') leaveRoom();
  });
}
