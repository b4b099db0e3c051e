import { describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { lazyView } from './lazy-view';

describe('lazyView', () => {
  it('shows a spinner until the module arrives, then the view with its props, loading once', async () => {
    let loads = 0;
    let arrive!: () => void;
    const View = lazyView<{ who: string }>(() => {
      loads++;
      return new Promise((resolve) => {
        arrive = () => resolve(({ who }) => <p>Привет, {who}</p>);
      });
    });
    const { rerender } = render(<View who="Аня" />);
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await act(async () => arrive());
    expect(screen.getByText('Привет, Аня')).toBeTruthy();
    rerender(<View who="Боря" />);
    expect(screen.getByText('Привет, Боря')).toBeTruthy();
    expect(loads).toBe(1);
  });
});
