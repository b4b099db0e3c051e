import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ConfirmDialog } from './confirm-dialog';
import { DialogFrame } from './dialog-frame';

beforeEach(() => {
  vi.useFakeTimers();
  vi.advanceTimersByTime(10_000); // a page open for a while
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** Two frames: the dialog is on screen. */
const drawn = () => act(() => vi.advanceTimersByTime(40));

/** A mouse event whose stamp says when the press happened, `agoMs` before it reached the page. */
function pressed(type: string, agoMs: number): MouseEvent {
  const e = new MouseEvent(type, { bubbles: true, cancelable: true });
  Object.defineProperty(e, 'timeStamp', { value: performance.now() - agoMs });
  return e;
}

type Step =
  'drawn' | 'down backdrop' | 'down dialog' | 'late down backdrop' | 'up backdrop' | 'up dialog' | 'click';

function run(backdrop: HTMLElement, box: HTMLElement, steps: Step[]) {
  for (const step of steps) {
    if (step === 'drawn') drawn();
    else if (step === 'down backdrop') fireEvent.mouseDown(backdrop);
    else if (step === 'down dialog') fireEvent.mouseDown(box);
    // Made before the dialog was on screen, handed to the page only now (a busy page).
    else if (step === 'late down backdrop') fireEvent(backdrop, pressed('mousedown', 500));
    else if (step === 'up backdrop') fireEvent.mouseUp(backdrop);
    else if (step === 'up dialog') fireEvent.mouseUp(box);
    // A click goes to the element both ends of the press share.
    else fireEvent.click(backdrop);
  }
}

const PRESS: Step[] = ['down backdrop', 'up backdrop', 'click'];

describe('a press on the backdrop', () => {
  it.each<[string, Step[], boolean]>([
    ['a press after the dialog is on screen closes it', ['drawn', ...PRESS], true],
    ['a press while it is still opening does nothing', PRESS, false],
    [
      'nor does one that began while it was opening and ended after',
      ['down backdrop', 'drawn', 'up backdrop', 'click'],
      false,
    ],
    [
      'nor one made before it showed and handed over late',
      ['drawn', 'late down backdrop', 'up backdrop', 'click'],
      false,
    ],
    ['a drag from inside the dialog does nothing', ['drawn', 'down dialog', 'up backdrop', 'click'], false],
    [
      'a press that ends over the dialog does nothing',
      ['drawn', 'down backdrop', 'up dialog', 'click'],
      false,
    ],
    ['the next press after an ignored one counts', [...PRESS, 'drawn', ...PRESS], true],
  ])('%s', (_name, steps, closes) => {
    for (const kind of ['confirm', 'frame'] as const) {
      const onClose = vi.fn();
      const { unmount } = render(
        kind === 'confirm' ? (
          <ConfirmDialog
            title="Выйти из комнаты?"
            confirmLabel="Выйти"
            onConfirm={() => {}}
            onCancel={onClose}
          />
        ) : (
          <DialogFrame title="Новое голосование" onClose={onClose} children={null} />
        ),
      );
      const box = screen.getByRole(kind === 'confirm' ? 'alertdialog' : 'dialog');
      run(box.parentElement!, box, steps);
      expect(onClose, kind).toHaveBeenCalledTimes(closes ? 1 : 0);
      unmount();
    }
  });
});
