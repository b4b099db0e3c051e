// Closing to the tray and start with the system, where the platform has a tray.
import { leaveHeldRoom } from '../frame/room-port';
import { platform } from '../platform';
import { addStartTask, registerSettingsPage } from '../plug-in';
import { SystemPage } from './system-page';
import { onHiddenToTray, startTrayHandling } from './tray';

export function register(): void {
  if (!platform().tray) return;
  registerSettingsPage('system', SystemPage);
  // A window hidden to the tray is not watching anything.
  onHiddenToTray(leaveHeldRoom);
  addStartTask(startTrayHandling);
}
