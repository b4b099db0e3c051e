import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createConnectivityStore } from './connectivity';
import { NetBanner as AppNetBanner } from './net-banner';
import { stubService, type Reply } from '../test-support/service';

let ConnectivityStore = createConnectivityStore({
  healthAddress: () => 'http://127.0.0.1:8787/zeyo-api/health',
});
const changeState = (next: 'online' | 'offline' | 'serverDown') =>
  ConnectivityStore.getState().changeState(next);
const NetBanner = () => <AppNetBanner connectivity={ConnectivityStore} />;

beforeEach(() => {
  vi.useFakeTimers();
  ConnectivityStore = createConnectivityStore({
    healthAddress: () => 'http://127.0.0.1:8787/zeyo-api/health',
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('walks through offline, server down with a retry, and a 2.5 s "restored" strip', async () => {
  const { container } = render(<NetBanner />);
  expect(container.textContent).toBe('');

  act(() => changeState('offline'));
  expect(screen.getByRole('status').textContent).toBe(
    'Нет интернета. Показываем то, что уже загрузилось, — обновим сами, когда связь вернётся.',
  );

  act(() => changeState('serverDown'));
  expect(screen.getByRole('status').textContent).toContain('Сервер не отвечает. Пробуем снова…');
  let answer!: (r: Response) => void;
  stubService(() => new Promise<Reply>((r) => (answer = r)));
  fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
  const busy = screen.getByRole('button', { name: 'Проверяем…' }) as HTMLButtonElement;
  expect(busy.disabled).toBe(true);
  await act(async () => answer(new Response('{}', { status: 200 })));

  expect(ConnectivityStore.getState().state).toBe('online');
  const ok = screen.getByRole('status');
  expect(ok.textContent).toBe('Связь восстановлена');
  expect(ok.className).toBe('net-banner net-banner--ok');
  await act(async () => vi.advanceTimersByTimeAsync(2_400));
  expect(screen.queryByRole('status')).not.toBeNull();
  await act(async () => vi.advanceTimersByTimeAsync(200));
  expect(screen.queryByRole('status')).toBeNull();
});
