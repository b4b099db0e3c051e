import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ApiError } from '../../core/api';
import type { ConfirmOptions } from '../../kit/confirm-dialog';
import { deferred } from '../../kit/testing/deferred';
import { DataCard } from './data-card';
import type { WipeCounts } from './types';

const counts = (over: Partial<WipeCounts>): WipeCounts => ({
  posts: 0,
  comments: 0,
  ratings: 0,
  rooms: 0,
  room_messages: 0,
  reactions: 0,
  watch_sessions: 0,
  ...over,
});

describe('data card', () => {
  it('asks, wipes with a spinner meanwhile, and tells what went', async () => {
    const answer = deferred<WipeCounts>();
    const deleteActivity = vi.fn(() => answer.promise);
    const asked: ConfirmOptions[] = [];
    const confirm = vi.fn(async (o: ConfirmOptions) => (asked.push(o), true));
    render(<DataCard api={{ deleteActivity }} confirm={confirm} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Удалить' })));
    expect(asked[0]).toMatchObject({
      title: 'Удалить всю активность?',
      confirmLabel: 'Удалить всё',
      destructive: true,
    });
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await act(async () => answer.resolve(counts({ posts: 2, rooms: 5 })));
    expect(asked[1]).toEqual({
      title: 'Активность удалена',
      text: 'Удалено: 2 поста, 5 комнат.',
      confirmLabel: 'Понятно',
      cancelLabel: null,
    });
    expect(screen.getByRole('button', { name: 'Удалить' })).toBeTruthy();
  });

  it('does nothing when the answer is no, and shows the failure', async () => {
    const deleteActivity = vi.fn(async (): Promise<WipeCounts> => {
      throw new ApiError(500);
    });
    const asked: ConfirmOptions[] = [];
    let sure = false;
    const confirm = vi.fn(async (o: ConfirmOptions) => (asked.push(o), sure));
    render(<DataCard api={{ deleteActivity }} confirm={confirm} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Удалить' })));
    expect(deleteActivity).not.toHaveBeenCalled();
    sure = true;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Удалить' })));
    expect(asked[2]).toMatchObject({
      title: 'Не удалось удалить активность',
      text: 'Сервер сейчас недоступен. Попробуй чуть позже.',
      confirmLabel: 'Понятно',
    });
  });
});
