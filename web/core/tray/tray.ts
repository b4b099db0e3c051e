// Closing to the tray and starting with the system, as the page sees them. In a plain browser closing
// to the tray and its event do nothing and start with the system reads as off.
import { createListeners } from '../../kit/listeners';
import { localArea } from '../../kit/local-store';
import { invoke, isDesktop, listen } from '../shell';

export const HIDDEN_TO_TRAY_EVENT = 'zeyo-hidden-to-tray';
export const TRAY_HINT_KEY = 'zeyo.trayHintShown';
export const TRAY_HINT_TITLE = '«Кинолад» работает в трее';
export const TRAY_HINT_BODY =
  'Уведомления продолжат приходить. Выйти совсем — правой кнопкой по значку возле часов.';

export function setCloseToTray(enabled: boolean): void {
  if (!isDesktop()) return;
  invoke('set_close_to_tray', { enabled }).catch((e) => console.warn('close_to_tray', e));
}

export async function isAutostartEnabled(): Promise<boolean> {
  if (!isDesktop()) return false;
  return (await invoke<unknown>('autostart_is_enabled')) === true;
}

/** Switches start with the system and answers the state the shell then reports. Throws on failure. */
export async function setAutostart(on: boolean): Promise<boolean> {
  await invoke(on ? 'autostart_enable' : 'autostart_disable');
  return isAutostartEnabled();
}

const hiddenListeners = createListeners();

/** Called whenever a close has hidden the main window to the tray. */
export const onHiddenToTray = (callback: () => void): (() => void) => hiddenListeners.add(callback);

/** True the first time only: marks the hint as shown. A storage that throws means no hint. */
function firstHide(): boolean {
  // A storage that cannot be read could not keep the mark either: no hint rather than one per hide.
  if (localArea.lookup(TRAY_HINT_KEY) !== null) return false;
  return localArea.write(TRAY_HINT_KEY, '1');
}

export async function showTrayHint(): Promise<void> {
  if (!firstHide()) return;
  try {
    if ((await invoke<unknown>('notification_is_permission_granted')) !== true) {
      if ((await invoke<unknown>('notification_request_permission')) !== 'granted') return;
    }
    await invoke('notification_notify', { title: TRAY_HINT_TITLE, body: TRAY_HINT_BODY });
  } catch (e) {
    console.warn('notification', e);
  }
}

let installed = false;

/** Installed once at start: runs the callbacks, then the one-time hint. */
export function startTrayHandling(): void {
  if (installed || !isDesktop()) return;
  installed = true;
  listen(HIDDEN_TO_TRAY_EVENT, () => {
    hiddenListeners.emit();
    void showTrayHint();
  });
}
