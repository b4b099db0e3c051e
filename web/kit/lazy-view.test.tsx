import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { lazyView } from './lazy-view';

type Props = { who: string };
const Hello: ComponentType<Props> = ({ who }) => <p>Привет, {who}</p>;

describe('lazyView', () => {
  it('shows a spinner until the module arrives, then the view with its props, loading once', async () => {
    let loads = 0;
    let arrive!: () => void;
    const View = lazyView<Props>(() => {
      loads++;
      return new Promise((resolve) => {
        arrive = () => resolve(Hello);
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

  // A chunk that never answers (a stuck import) and one that fails (a chunk gone after a rebuild).
  const firstTries: [string, () => Promise<ComponentType<Props>>][] = [
    ['never settles', () => new Promise(() => {})],
    ['fails', () => Promise.reject(new TypeError('Failed to fetch dynamically imported module'))],
  ];
  it.each(firstTries)(
    'a load that %s says so within the time-out, and «Повторить» asks for the module again',
    async (_, first) => {
      vi.spyOn(console, 'error').mockImplementation(() => {});
      const load = vi.fn(first);
      const View = lazyView<Props>(load, 200);
      render(<View who="Аня" />);
      const retry = await screen.findByRole('button', { name: 'Повторить' }, { timeout: 1000 });
      expect(screen.getByRole('alert').textContent).toContain('Не удалось загрузить этот экран.');
      expect(screen.queryByRole('status', { name: 'Загрузка' })).toBeNull();

      load.mockImplementation(async () => Hello);
      fireEvent.click(retry);
      expect(await screen.findByText('Привет, Аня')).toBeTruthy();
      expect(load).toHaveBeenCalledTimes(2);
      vi.restoreAllMocks();
    },
  );

  it('takes a slow first attempt that arrives after the time-out', async () => {
    let arrive!: () => void;
    const View = lazyView<Props>(() => new Promise((resolve) => (arrive = () => resolve(Hello))), 100);
    render(<View who="Аня" />);
    await screen.findByRole('button', { name: 'Повторить' }, { timeout: 1000 });
    await act(async () => arrive());
    expect(screen.getByText('Привет, Аня')).toBeTruthy();
  });
});
