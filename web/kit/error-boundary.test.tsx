import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { ErrorBoundary, PAGE_BROKEN } from './error-boundary';

function Thrower({ when }: { when: boolean }): string {
  if (when) throw new Error('broken render');
  return 'живая страница';
}

afterEach(() => vi.restoreAllMocks());

describe('ErrorBoundary', () => {
  it('shows the page while nothing throws', () => {
    render(
      <ErrorBoundary>
        <Thrower when={false} />
      </ErrorBoundary>,
    );
    expect(screen.getByText('живая страница')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('turns a throw while rendering into a sentence and a reload button', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const reload = vi.fn();
    render(
      <ErrorBoundary reload={reload}>
        <Thrower when />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toContain(PAGE_BROKEN);
    fireEvent.click(screen.getByRole('button', { name: 'Перезагрузить' }));
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
