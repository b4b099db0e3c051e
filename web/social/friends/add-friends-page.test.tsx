import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { resetStore } from '../../core/test-support/reset';
import { stubService, testUser, type Reply } from '../../core/test-support/service';
import { SessionStore } from '../../core/session/session-store';
import { AddFriendsPage } from './add-friends-page';
import { FriendsStore } from './friends-store';

const user = (id: string, name: string) => ({ id, name, username: id, avatar_url: null });
let replies: Record<string, () => Reply>;
let calls: string[];

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(FriendsStore);
  SessionStore.setState({ user: testUser({ id: 'me' }) });
  calls = [];
  replies = {
    'GET friends': () => [
      200,
      [{ friendship_id: 'f1', status: 'accepted', direction: 'outgoing', user: user('ann', 'Аня') }],
    ],
    'GET friends/requests': () => [
      200,
      [
        { friendship_id: 'r1', status: 'pending', direction: 'incoming', user: user('ivan', 'Иван') },
        { friendship_id: 'r2', status: 'pending', direction: 'outgoing', user: user('olga', 'Ольга') },
      ],
    ],
    'GET search?q=a&type=users&limit=20': () => [
      200,
      [
        { user: user('me', 'Я') },
        { user: user('ann', 'Аня') },
        { user: user('ivan', 'Иван') },
        { user: user('olga', 'Ольга') },
        { user: user('petr', 'Пётр') },
        { user: { name: 'без id' } },
      ],
    ],
    'POST friends/requests': () => [200, { friendship_id: 'r9', status: 'pending', direction: 'outgoing' }],
  };
  stubService((key) => {
    calls.push(key);
    return replies[key]?.() ?? 'fail';
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  resetStore(SessionStore);
});

const rowOf = (name: string) => screen.getAllByRole('button', { name: `Профиль ${name}` })[0].closest('li')!;

describe('add friends', () => {
  it('loads the friends, searches without "@", and offers each person the action of their relation', async () => {
    render(<AddFriendsPage />);
    expect(screen.getByText('Введи ник или тег — покажем реальные аккаунты.')).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Поиск людей' }), { target: { value: '@a' } });
    await waitFor(() => expect(screen.getByText('Пётр')).toBeTruthy());
    expect(calls.filter((c) => c.startsWith('GET search'))).toEqual(['GET search?q=a&type=users&limit=20']);
    expect(calls).toContain('GET friends');

    const action = (name: string) => rowOf(name).querySelector('.person-row__actions')?.textContent;
    expect(['Я', 'Аня', 'Иван', 'Ольга', 'Пётр'].map(action)).toEqual([
      'Это вы',
      'В друзьях',
      'Принять',
      'Отменить заявку',
      'Добавить',
    ]);

    fireEvent.click(within(rowOf('Пётр')).getByRole('button', { name: 'Добавить' }));
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    expect(calls).toContain('POST friends/requests');
    expect(within(rowOf('Пётр')).getByRole('button', { name: 'Отменить заявку' })).toBeTruthy();
  });

  it('shows a failed action above the list and says when nothing was found', async () => {
    replies['POST friends/requests'] = () => [403, { detail: 'Этот человек не принимает заявки.' }];
    replies['GET search?q=zz&type=users&limit=20'] = () => [200, []];
    render(<AddFriendsPage />);
    const box = screen.getByRole('searchbox', { name: 'Поиск людей' });
    fireEvent.change(box, { target: { value: 'a' } });
    await waitFor(() => expect(screen.getByText('Пётр')).toBeTruthy());
    fireEvent.click(within(rowOf('Пётр')).getByRole('button', { name: 'Добавить' }));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe('Этот человек не принимает заявки.'),
    );
    fireEvent.change(box, { target: { value: 'zz' } });
    await waitFor(() => expect(screen.getByText('Ничего не найдено')).toBeTruthy());
  });
});
