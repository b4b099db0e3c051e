import { expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConfirmDialog } from './confirm-dialog';
import { DialogFrame } from './dialog-frame';

it('closes on Escape before any page handler sees it, on the backdrop and on "Закрыть"', () => {
  vi.useFakeTimers();
  const onClose = vi.fn();
  const pageKeys = vi.fn();
  window.addEventListener('keydown', pageKeys, true);
  render(
    <DialogFrame title="Выбрать фильм" onClose={onClose} wide>
      <input aria-label="Поиск фильма" />
    </DialogFrame>,
  );
  const dialog = screen.getByRole('dialog', { name: 'Выбрать фильм' });
  expect(dialog.className).toContain('zeyo-modal--wide');

  fireEvent.keyDown(screen.getByLabelText('Поиск фильма'), { key: 'Escape' });
  expect(onClose).toHaveBeenCalledTimes(1);
  expect(pageKeys).not.toHaveBeenCalled();

  act(() => vi.advanceTimersByTime(40)); // on screen: a backdrop press counts from now
  fireEvent.mouseDown(dialog); // inside: nothing
  fireEvent.click(dialog);
  fireEvent.mouseDown(dialog.parentElement!);
  fireEvent.mouseUp(dialog.parentElement!);
  fireEvent.click(dialog.parentElement!);
  fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
  expect(onClose).toHaveBeenCalledTimes(3);
  window.removeEventListener('keydown', pageKeys, true);
  vi.useRealTimers();
});

it('gives Escape to the topmost dialog only', () => {
  const closeFrame = vi.fn();
  const cancel = vi.fn();
  const { rerender } = render(<DialogFrame title="Оценка" onClose={closeFrame} children={null} />);
  rerender(
    <DialogFrame title="Оценка" onClose={closeFrame}>
      <ConfirmDialog title="Удалить отзыв?" confirmLabel="Удалить" onConfirm={() => {}} onCancel={cancel} />
    </DialogFrame>,
  );
  fireEvent.keyDown(document.body, { key: 'Escape' });
  expect(cancel).toHaveBeenCalledTimes(1);
  expect(closeFrame).not.toHaveBeenCalled();
});
