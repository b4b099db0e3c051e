import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConfirmDialog } from './confirm-dialog';

// A backdrop press counts once the dialog is on screen (two frames after it opened).
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());
function pressBackdrop(backdrop: HTMLElement) {
  act(() => vi.advanceTimersByTime(40));
  fireEvent.mouseDown(backdrop);
  fireEvent.mouseUp(backdrop);
  fireEvent.click(backdrop);
}

function setup(cancelLabel?: string | null, destructive = true) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const outer = vi.fn();
  window.addEventListener('keydown', outer);
  render(
    <ConfirmDialog
      title="Выйти из аккаунта?"
      confirmLabel="Выйти"
      cancelLabel={cancelLabel}
      destructive={destructive}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />,
  );
  return { onConfirm, onCancel, outer, cleanup: () => window.removeEventListener('keydown', outer) };
}

describe('ConfirmDialog', () => {
  it('opens a destructive question on "Отмена", so Enter, Enter never destroys', () => {
    const t = setup();
    const confirm = screen.getByRole('button', { name: 'Выйти' });
    const cancel = screen.getByRole('button', { name: 'Отмена' });
    expect(document.activeElement).toBe(cancel);
    expect(confirm.className).toContain('zeyo-btn--danger');
    fireEvent.keyDown(cancel, { key: 'Enter' });
    expect(t.onCancel).toHaveBeenCalledTimes(1);
    expect(t.onConfirm).not.toHaveBeenCalled();
    // With the focus lost (a click on the dialog's text), Enter does nothing.
    cancel.blur();
    fireEvent.keyDown(document.body, { key: 'Enter' });
    expect(t.onConfirm).not.toHaveBeenCalled();
    // Moved to the destructive button on purpose, Enter presses it.
    confirm.focus();
    fireEvent.keyDown(confirm, { key: 'Enter' });
    expect(t.onConfirm).toHaveBeenCalledTimes(1);
    t.cleanup();
  });

  it('opens a harmless question on its confirm button, which Enter presses', () => {
    const t = setup('Отмена', false);
    const confirm = screen.getByRole('button', { name: 'Выйти' });
    expect(document.activeElement).toBe(confirm);
    expect(confirm.className).not.toContain('zeyo-btn--danger');
    fireEvent.keyDown(document.body, { key: 'Enter' });
    expect(t.onConfirm).toHaveBeenCalledTimes(1);
    expect(t.onCancel).not.toHaveBeenCalled();
    t.cleanup();
  });

  it('offers "Отмена" by default', () => {
    const t = setup();
    expect(screen.getByRole('alertdialog', { name: 'Выйти из аккаунта?' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    expect(t.onCancel).toHaveBeenCalledTimes(1);
    t.cleanup();
  });

  it.each([
    ['Escape key', 'Отмена', (d: HTMLElement) => fireEvent.keyDown(d, { key: 'Escape' }), 'cancel'],
    ['Enter key', 'Отмена', (d: HTMLElement) => fireEvent.keyDown(d, { key: 'Enter' }), 'cancel'],
    ['Enter without cancel', null, (d: HTMLElement) => fireEvent.keyDown(d, { key: 'Enter' }), 'confirm'],
    ['backdrop', 'Отмена', (d: HTMLElement) => pressBackdrop(d.parentElement!), 'cancel'],
    ['Escape without cancel', null, (d: HTMLElement) => fireEvent.keyDown(d, { key: 'Escape' }), 'confirm'],
    ['backdrop without cancel', null, (d: HTMLElement) => pressBackdrop(d.parentElement!), 'confirm'],
  ] as const)('%s', (_name, cancelLabel, act, expected) => {
    const t = setup(cancelLabel);
    act(screen.getByRole('alertdialog'));
    expect(t.onConfirm).toHaveBeenCalledTimes(expected === 'confirm' ? 1 : 0);
    expect(t.onCancel).toHaveBeenCalledTimes(expected === 'cancel' ? 1 : 0);
    // Keys taken by the dialog never reach page-level handlers.
    expect(t.outer).not.toHaveBeenCalled();
    t.cleanup();
  });

  it('has no cancel button when the cancel action is withheld', () => {
    const t = setup(null);
    expect(screen.queryByRole('button', { name: 'Отмена' })).toBeNull();
    t.cleanup();
  });
});
