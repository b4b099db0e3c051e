// Push-to-talk on the physical key left of 1 ("Ё" on a Russian layout, "`" on others): the key code
// names the place on the keyboard, so every layout talks with the same key.
import { useEffect } from 'react';

export const TALK_KEY = 'Backquote';

function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** While `active`, holding the key talks; releasing it, the window losing focus or the handling
 * stopping ends the talk. */
export function usePushToTalkKey(active: boolean, begin: () => void, end: () => void): void {
  useEffect(() => {
    if (!active) return;
    const down = (e: KeyboardEvent) => {
      if (e.code !== TALK_KEY || e.ctrlKey || e.altKey || e.metaKey || inTextField(e.target)) return;
      e.preventDefault();
      if (!e.repeat) begin();
    };
    const up = (e: KeyboardEvent) => {
      if (e.code === TALK_KEY) end();
    };
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    window.addEventListener('blur', end);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
      window.removeEventListener('blur', end);
      end();
    };
  }, [active, begin, end]);
}
