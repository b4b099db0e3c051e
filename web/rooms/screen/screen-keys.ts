// The room screen's own keys: F (or А, the same key in the Russian layout) toggles cinema mode and
// Escape leaves it. Taken in the capture phase, before the frame's Escape (which would leave the room).
import { inTextField } from '../../core/frame/window-keys';

export type ScreenKey = 'toggle' | 'exit' | null;

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'metaKey'>;

const CINEMA_KEYS = new Set(['f', 'F', 'а', 'А']);

/** What a key press means to the screen; `typing` is whether the focus is in a text field. */
export function screenKey(e: KeyLike, cinema: boolean, typing: boolean): ScreenKey {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.key === 'Escape') return cinema ? 'exit' : null;
  if (typing) return null;
  return CINEMA_KEYS.has(e.key) ? 'toggle' : null;
}

export function installScreenKeys(cinema: () => boolean, setCinema: (on: boolean) => void): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (e.defaultPrevented || e.repeat) return;
    const what = screenKey(e, cinema(), inTextField(document.activeElement));
    if (!what) return;
    e.preventDefault();
    e.stopPropagation();
    setCinema(what === 'toggle' ? !cinema() : false);
  };
  window.addEventListener('keydown', onKey, true);
  return () => window.removeEventListener('keydown', onKey, true);
}
