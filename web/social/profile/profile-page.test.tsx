import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { resetStore } from '../../core/test-support/reset';
import { stubService, testUser, type Reply } from '../../core/test-support/service';
import { SessionStore } from '../../core/session/session-store';
import { FriendsStore } from '../friends';
import { BlockedStore } from '../privacy';
import { ProfilePage } from './profile-page';

let replies: Record<string, () => Reply>;
let calls: string[];
let blocked: { user: { id: string; name: string } }[];

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(FriendsStore);
  resetStore(BlockedStore);
  SessionStore.setState({ user: testUser({ id: 'me' }) });
  calls = [];
  blocked = [];
  replies = {
    'GET friends': () => [200, []],
    'GET friends/requests': () => [200, []],
    'GET users/me/blocks': () => [200, blocked],
    'POST friends/requests': () => [200, { friendship_id: 'r1', status: 'pending', direction: 'outgoing' }],
    'POST reports': () => [200, null],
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

const page = (name: string | null) => <ProfilePage page={{ kind: 'profile', id: 'mark', name }} />;

describe('another person’s plain page', () => {
  it('shows the name as text (hidden characters dropped), sends a request and reports the profile', async () => {
    render(page('Ма\u202eрк<b>'));
    expect(screen.getByRole('heading', { name: 'Марк<b>' })).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: 'Добавить' }));
    await screen.findByRole('button', { name: 'Отменить заявку' });
    expect(calls).toContain('POST friends/requests');
    fireEvent.click(screen.getByRole('button', { name: 'Действия с профилем' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Пожаловаться' }));
    expect(await screen.findByRole('status')).toHaveProperty(
      'textContent',
      'Спасибо, мы рассмотрим жалобу в течение суток.',
    );
  });

  it('offers unblocking, not a friend request, to someone the user blocked', async () => {
    blocked = [{ user: { id: 'mark', name: 'Марк' } }];
    render(page(null));
    expect(screen.getByRole('heading', { name: 'Участник' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Действия с профилем' }));
    await waitFor(() => expect(screen.getByRole('menuitem', { name: 'Разблокировать' })).toBeTruthy());
    expect(screen.queryByRole('button', { name: 'Добавить' })).toBeNull();
  });
});
