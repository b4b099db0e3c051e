import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ApiError } from '../../core/api';
import { createListeners } from '../../kit/listeners';
import { deferred } from '../../kit/testing/deferred';
import type { UserSummary } from '../people';
import { BlockedCard } from './blocked-card';
import { createBlockedStore } from './blocked-store';

const person = (id: string): UserSummary => ({ id, name: id.toUpperCase(), username: id, avatar_url: null });
const settle = () => act(async () => {});

function setup(blocks: () => Promise<UserSummary[]>) {
  const account = createListeners();
  const unblock = vi.fn<(id: string) => Promise<string | null>>(async () => null);
  const store = createBlockedStore({ api: { blocks: vi.fn(blocks) }, unblock, onAccountChange: account.add });
  render(<BlockedCard store={store} />);
  return { store, unblock, account };
}

const names = () =>
  screen.queryAllByRole('listitem').map((li) => within(li).getAllByRole('button')[1].textContent);
const unblockButtons = () => screen.getAllByRole('button', { name: 'Разблокировать' }) as HTMLButtonElement[];

describe('blocked list', () => {
  it('unblocks one person at a time, drops the row once done, and says why it failed', async () => {
    const { store, unblock } = setup(async () => [person('ann'), person('bob'), person('cid')]);
    await settle();
    expect(names()).toEqual(['ANN', 'BOB', 'CID']);

    const answer = deferred<string | null>();
    unblock.mockReturnValueOnce(answer.promise);
    fireEvent.click(unblockButtons()[0]);
    // The row in progress shows a spinner; the others wait.
    expect(within(screen.getAllByRole('listitem')[0]).getByRole('status')).toBeTruthy();
    expect(unblockButtons().map((b) => b.disabled)).toEqual([true, true]);
    fireEvent.click(unblockButtons()[0]);
    // Asked from elsewhere meanwhile, the store itself waits too.
    void store.getState().unblock('cid');
    expect(unblock).toHaveBeenCalledTimes(1);
    answer.resolve(null);
    await settle();
    expect(names()).toEqual(['BOB', 'CID']);

    unblock.mockResolvedValueOnce('Нет соединения.');
    fireEvent.click(unblockButtons()[1]);
    await settle();
    expect(names()).toEqual(['BOB', 'CID']);
    expect(screen.getByRole('alert').textContent).toBe('Не удалось разблокировать. Нет соединения.');
    expect(unblockButtons().map((b) => b.disabled)).toEqual([false, false]);
  });

  it('says when nobody is blocked, and offers «Повторить» after a failed load', async () => {
    let fail = true;
    setup(async () => {
      if (fail) throw new ApiError(500);
      return [];
    });
    await settle();
    expect(screen.getByText('Сервер сейчас недоступен. Попробуй чуть позже.')).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await settle();
    expect(
      screen.getByText(/^Никто не заблокирован\. Заблокировать человека можно в меню его профиля/),
    ).toBeTruthy();
  });

  it('forgets the list for another account', async () => {
    const { store, account } = setup(async () => [person('ann')]);
    await settle();
    act(() => account.emit());
    expect(store.getState()).toMatchObject({ status: 'idle', people: [], unblocking: null });
  });
});
