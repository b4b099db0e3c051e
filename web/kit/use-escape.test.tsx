import { act, render } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './confirm-dialog';
import { useEscape } from './use-escape';

const closed: string[] = [];
afterEach(() => {
  closed.length = 0;
});

function Closer({
  name,
  active = true,
  children,
}: {
  name: string;
  active?: boolean;
  children?: React.ReactNode;
}) {
  useEscape(() => {
    closed.push(name);
  }, active);
  return <div>{children}</div>;
}

/** Presses Escape at the window as a user would; answers whether anything took it. */
function escape(init: KeyboardEventInit = {}): boolean {
  const e = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true, ...init });
  act(() => void window.dispatchEvent(e));
  return e.defaultPrevented;
}

describe('useEscape', () => {
  it('gives Escape to the innermost, then to the most recently opened, one at a time', () => {
    const view = render(
      <Closer name="panel">
        <Closer name="menu" />
      </Closer>,
    );
    expect(escape()).toBe(true);
    expect(closed).toEqual(['menu']);
    view.rerender(
      <>
        <Closer name="panel">
          <Closer name="menu" />
        </Closer>
        <Closer name="later" />
      </>,
    );
    escape();
    expect(closed).toEqual(['menu', 'later']);
  });

  it('takes a place when it turns on, not when it was first drawn', () => {
    function Screen({ reply, panel }: { reply: boolean; panel: boolean }) {
      return (
        <>
          <Closer name="reply" active={reply} />
          {panel && <Closer name="panel" />}
        </>
      );
    }
    const view = render(<Screen reply={false} panel />);
    view.rerender(<Screen reply panel />);
    escape();
    expect(closed).toEqual(['reply']); // chosen after the panel opened
    view.rerender(<Screen reply={false} panel />);
    escape();
    expect(closed).toEqual(['reply', 'panel']); // an inactive one takes nothing
  });

  it('lets the key pass when declined or when nobody is open, so the page’s own Escape still works', () => {
    const onWindow = vi.fn();
    window.addEventListener('keydown', onWindow);
    try {
      function Declines() {
        useEscape(() => false);
        return null;
      }
      const view = render(
        <>
          <Closer name="panel" />
          <Declines />
        </>,
      );
      expect(escape()).toBe(true);
      expect(closed).toEqual(['panel']);
      expect(onWindow).not.toHaveBeenCalled();
      view.unmount();
      expect(escape()).toBe(false);
      expect(onWindow).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener('keydown', onWindow);
    }
  });

  it.each([
    ['with Ctrl', { ctrlKey: true }],
    ['while an input method composes', { isComposing: true }],
  ])('ignores Escape %s', (_n, init) => {
    render(<Closer name="panel" />);
    expect(escape(init)).toBe(false);
    expect(closed).toEqual([]);
  });

  it('yields to a dialog above the page: the dialog takes Escape, the panel under it stays', () => {
    function WithDialog() {
      const [asking, setAsking] = useState(true);
      return (
        <Closer name="panel">
          {asking && (
            <ConfirmDialog
              title="Точно?"
              confirmLabel="Да"
              onConfirm={() => {}}
              onCancel={() => setAsking(false)}
            />
          )}
        </Closer>
      );
    }
    render(<WithDialog />);
    escape();
    expect(closed).toEqual([]);
    expect(document.querySelector('.zeyo-dialog')).toBeNull();
    escape();
    expect(closed).toEqual(['panel']);
  });

  it('leaves Escape alone under a dimmed overlay that keeps its own keys', () => {
    render(<Closer name="panel" />);
    const overlay = document.createElement('div');
    overlay.className = 'zeyo-overlay';
    document.body.append(overlay);
    try {
      expect(escape()).toBe(false);
      expect(closed).toEqual([]);
    } finally {
      overlay.remove();
    }
  });
});
