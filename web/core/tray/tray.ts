// Closing to the tray and starting with the system, as the page sees them. Where the platform has no
// tray (a browser) closing to the tray does nothing and start with the system reads as off.
import { createListeners } from '../../kit/listeners';
import { localArea } from '../../kit/local-store';
import { once } from '../../kit/once';
import { platform } from '../platform';

export const TRAY_HINT_KEY = 'zeyo.trayHintShown';
export const TRAY_HINT_TITLE = '«Кинолад» работает в трее';
export const TRAY_HINT_BODY =
  'Уведомления продолжат приходить. Выйти совсем — правой кнопкой по значку возле часов.';

export function setCloseToTray(enabled: boolean): void {
  platform().tray?.setCloseToTray(enabled);
}

export async function isAutostartEnabled(): Promise<boolean> {
  const tray = platform().tray;
  return tray ? tray.autostartEnabled() : false;
}

/** Switches start with the system and answers the state the shell then reports. Throws on failure. */
export async function setAutostart(on: boolean): Promise<boolean> {
  const tray = platform().tray;
  if (!tray) throw new Error('Нет связи с приложением');
  await tray.setAutostart(on);
  return isAutostartEnabled();
}

const hiddenListeners = createListeners();

/** Called whenever a close has hidden the main window to the tray. */
export const onHiddenToTray = (callback: () => void): (() => void) => hiddenListeners.add(callback);

/** True the first time only: marks the hint as shown. */
function firstHide(): boolean {
  // A storage that cannot be read could not keep the mark either: no hint rather than one per hide.
  if (localArea.lookup(TRAY_HINT_KEY) !== null) return false;
  return localArea.write(TRAY_HINT_KEY, '1');
}

export async function showTrayHint(): Promise<void> {
  const notifier = platform().notifier;
  if (!notifier || !firstHide()) return;
  try {
    if (!(await notifier.permitted()) && (await notifier.requestPermission()) !== 'granted') return;
    await notifier.notify(TRAY_HINT_TITLE, TRAY_HINT_BODY);
  } catch (e) {
    console.warn('notification', e);
  }
}

/** Installed once at start where there is a tray: runs the callbacks, then the one-time hint. */
export const startTrayHandling = once(() => {
  platform().tray?.onHidden(() => {
    hiddenListeners.emit();
    void showTrayHint();
  });
});
