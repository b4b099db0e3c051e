import { afterEach, describe, expect, it } from 'vitest';
import { installScreenKeys, screenKey, type ScreenKey } from './screen-keys';

const none = { ctrlKey: false, altKey: false, metaKey: false };

describe('room screen keys', () => {
  it.each<[string, Partial<KeyboardEvent>, boolean, boolean, ScreenKey]>([
    ['f', { key: 'f' }, false, false, 'toggle'],
    ['F (Shift or Caps Lock)', { key: 'F' }, false, false, 'toggle'],
    ['а in the Russian layout', { key: 'а' }, false, false, 'toggle'],
    ['А in the Russian layout', { key: 'А' }, true, false, 'toggle'],
    ['f in cinema mode', { key: 'f' }, true, false, 'toggle'],
    ['Latin a is another key', { key: 'a' }, false, false, null],
    ['ф is another key', { key: 'ф' }, false, false, null],
    ['Ctrl+F', { key: 'f', ctrlKey: true }, false, false, null],
    ['Alt+F', { key: 'f', altKey: true }, false, false, null],
    ['Meta+F', { key: 'f', metaKey: true }, false, false, null],
    ['f while typing', { key: 'f' }, false, true, null],
    ['а while typing', { key: 'а' }, false, true, null],
    ['Escape in cinema mode', { key: 'Escape' }, true, false, 'exit'],
    ['Escape outside cinema mode is the frame’s', { key: 'Escape' }, false, false, null],
    ['Ctrl+Escape in cinema mode', { key: 'Escape', ctrlKey: true }, true, false, null],
  ])('%s', (_name, e, cinema, typing, expected) => {
    expect(screenKey({ ...none, ...e } as KeyboardEvent, cinema, typing)).toBe(expected);
  });

  describe('on the window', () => {
    let off = () => {};
    afterEach(() => {
      off();
      document.body.innerHTML = '';
    });

    it('toggles before other handlers, stays out of text fields, and Escape reaches nobody else', () => {
      let cinema = false;
      off = installScreenKeys(
        () => cinema,
        (on) => (cinema = on),
      );
      const seen: string[] = [];
      const later = (e: KeyboardEvent) => seen.push(e.key);
      window.addEventListener('keydown', later);
      const press = (key: string, target: EventTarget = document.body) =>
        target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

      press('f');
      expect(cinema).toBe(true);
      press('Escape');
      expect(cinema).toBe(false);
      expect(seen).toEqual([]);

      const box = document.createElement('textarea');
      document.body.append(box);
      box.focus();
      press('f', box);
      expect(cinema).toBe(false);
      expect(seen).toEqual(['f']);
      window.removeEventListener('keydown', later);
    });
  });
});
