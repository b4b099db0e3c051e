import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { FrameSlots } from '../../core/frame/frame-slots';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { fakeRoomPort } from '../../core/test-support/fake-room';
import { resetStore } from '../../core/test-support/reset';
import { stubService, type Reply } from '../../core/test-support/service';
import { FriendsSection } from './friends-section';
import { FriendsStore } from './friends-store';
import { NowWatchingFeed } from './now-watching-feed';

const port = fakeRoomPort();
const user = (id: string, name: string) => ({ id, name, username: id, avatar_url: null });
const FRIENDS = [
  { friendship_id: 'f1', status: 'accepted', direction: 'outgoing', user: user('ann', 'Аня') },
  { friendship_id: 'f2', status: 'accepted', direction: 'incoming', user: user('bob', 'Боб') },
];
const REQUESTS = [
  { friendship_id: 'r1', status: 'pending', direction: 'incoming', user: user('ivan', 'Иван') },
  { friendship_id: 'r2', status: 'pending', direction: 'incoming', user: user('vera', 'Вера') },
  { friendship_id: 'r3', status: 'pending', direction: 'outgoing', user: user('olga', 'Ольга') },
];
const watching = (id: string, nw: object) => ({
  user: user(id, id.toUpperCase()),
  now_watching: {
    room_code: `R${id}`,
    room_name: 'Комната',
    media_title: '',
    co_watchers: [],
    co_watchers_total: 1,
    is_joinable: false,
    ...nw,
  },
});

let replies: Record<string, () => Reply | Promise<Reply>>;
let calls: string[];
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(FriendsStore);
  resetStore(NowWatchingFeed);
  resetStore(NavigationStore);
  resetStore(FrameSlots);
  resetStore(port);
  calls = [];
  replies = {
    'GET friends': () => [200, FRIENDS],
    'GET friends/requests': () => [200, REQUESTS],
    'GET users/me/friends/now-watching': () => [200, []],
  };
  stubService((key) => {
    calls.push(key);
    return replies[key]?.() ?? 'fail';
  });
});
afterEach(() => vi.unstubAllGlobals());

async function open() {
  const view = render(<FriendsSection />);
  await settle();
  return view;
}
const rowOf = (name: string) => screen.getAllByRole('button', { name: `Профиль ${name}` })[0].closest('li')!;

describe('before the first load', () => {
  it('spins while loading, then says what failed and tries again on «Повторить»', async () => {
    let fail = true;
    let hold!: () => void;
    replies['GET friends'] = () => (fail ? new Promise<Reply>((r) => (hold = () => r(500))) : [200, FRIENDS]);
    await open();
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await act(async () => hold());
    await settle();
    expect(screen.getByText('Не удалось загрузить друзей')).toBeTruthy();
    expect(screen.getByText('Сервер сейчас недоступен. Попробуй чуть позже.')).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await settle();
    expect(screen.getByRole('tab', { name: 'Все · 2' })).toBeTruthy();
  });
});

describe('the lists', () => {
  it('shows the friends with their count, the requests badge, and filters by name or tag', async () => {
    await open();
    expect(screen.getByRole('tab', { name: 'Все · 2' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('tab', { name: 'Запросы 2' })).toBeTruthy();
    expect(within(rowOf('Аня')).getByText('@ann')).toBeTruthy();

    const filter = screen.getByRole('searchbox', { name: 'Поиск друзей' });
    fireEvent.change(filter, { target: { value: '  BO ' } });
    expect(screen.queryByText('Аня')).toBeNull();
    expect(screen.getByText('Боб')).toBeTruthy();
    fireEvent.change(filter, { target: { value: 'зю' } });
    expect(screen.getByText('Никого не нашлось')).toBeTruthy();
  });

  it('without friends invites to find people, and opens the requests tab when asked to', async () => {
    replies['GET friends'] = () => [200, []];
    replies['GET friends/requests'] = () => [200, []];
    FriendsStore.getState().setWantRequests(true);
    await open();
    expect(screen.getByRole('tab', { name: 'Запросы' }).getAttribute('aria-selected')).toBe('true');
    expect(FriendsStore.getState().wantRequests).toBe(false);
    expect(screen.getByText('Новых заявок пока нет.')).toBeTruthy();
    expect(screen.getByText('Ты ещё никому не отправлял заявки.')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'Все' }));
    expect(screen.getByText('Друзей пока нет')).toBeTruthy();
    fireEvent.click(
      within(screen.getByText('Друзей пока нет').parentElement!).getByRole('button', { name: 'Найти людей' }),
    );
    expect(NavigationStore.getState().stack).toEqual([{ kind: 'addFriends' }]);
  });

  it('while one action runs, every row waits and that row spins; a failure shows in the error line', async () => {
    let answer!: (r: Reply) => void;
    replies['POST friends/requests/r1/accept'] = () => new Promise<Reply>((r) => (answer = r));
    await open();
    fireEvent.click(screen.getByRole('tab', { name: 'Запросы 2' }));
    fireEvent.click(within(rowOf('Иван')).getByRole('button', { name: 'Принять' }));
    await settle();
    expect(within(rowOf('Иван')).getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    for (const name of ['Вера', 'Ольга']) {
      for (const b of within(rowOf(name))
        .getAllByRole('button')
        .filter((b) => !b.ariaLabel?.startsWith('Профиль')))
        expect((b as HTMLButtonElement).disabled).toBe(true);
    }
    fireEvent.click(within(rowOf('Вера')).getByRole('button', { name: 'Отклонить' }));
    await act(async () => answer([409, { detail: 'Заявка уже отозвана.' }]));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Заявка уже отозвана.');
    expect(calls.filter((c) => c.startsWith('POST') || c.startsWith('DELETE'))).toEqual([
      'POST friends/requests/r1/accept',
    ]);
    expect(within(rowOf('Вера')).getByRole('button', { name: 'Отклонить' })).toHaveProperty(
      'disabled',
      false,
    );
  });

  it('asks before removing a friend, and removes only on yes', async () => {
    replies['DELETE friends/f1'] = () => 204;
    await open();
    fireEvent.click(within(rowOf('Аня')).getByRole('button', { name: 'Удалить' }));
    await settle();
    const dialog = screen.getByRole('alertdialog', { name: 'Удалить из друзей?' });
    expect(dialog.textContent).toContain(
      'Аня пропадёт из списка друзей. Заявку можно будет отправить снова.',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Отмена' }));
    await settle();
    expect(calls).not.toContain('DELETE friends/f1');
    fireEvent.click(within(rowOf('Аня')).getByRole('button', { name: 'Удалить' }));
    await settle();
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Удалить' }));
    await settle();
    expect(calls).toContain('DELETE friends/f1');
    expect(screen.queryByText('Аня')).toBeNull();
    expect(screen.getByRole('tab', { name: 'Все · 1' })).toBeTruthy();
  });

  it('offers «Написать» only once messages have a page, and it opens that page', async () => {
    const view = await open();
    expect(within(rowOf('Аня')).queryByRole('button', { name: 'Написать' })).toBeNull();
    act(() => FrameSlots.setState({ pages: { messages: () => null } }));
    fireEvent.click(within(rowOf('Аня')).getByRole('button', { name: 'Написать' }));
    expect(NavigationStore.getState().stack).toEqual([{ kind: 'messages' }]);
    view.unmount();
  });
});

describe('now watching', () => {
  it('shows each friend’s room, "+N" beyond the drawn avatars, and keeps good cards beside a bad one', async () => {
    const co = (ids: string[]) =>
      ids.map((id) => ({ user_id: id, name: id.toUpperCase(), avatar_url: null }));
    let join = '';
    port.setState({ join: async (code: string) => void (join = code) });
    replies['GET users/me/friends/now-watching'] = () => [
      200,
      [
        watching('kim', {
          media_title: 'Дюна',
          co_watchers: co(['kim', 'a', 'b', 'c', 'd']),
          co_watchers_total: 7,
          is_joinable: true,
        }),
        watching('lee', { room_code: '<script>' }),
        watching('max', { room_name: 'Пятница' }),
      ],
    ];
    await open();
    const kim = rowOf('KIM');
    expect(within(kim).getByText('Дюна')).toBeTruthy();
    expect(within(kim).getByText('+3')).toBeTruthy();
    expect(within(kim).getByTitle('A, B, C, D')).toBeTruthy();
    fireEvent.click(within(kim).getByRole('button', { name: 'Присоединиться' }));
    expect(join).toBe('Rkim');

    const max = rowOf('MAX');
    expect(within(max).getByText('Выбирает, что смотреть')).toBeTruthy();
    expect(within(max).getByText('Пятница')).toBeTruthy();
    expect(within(max).getByText('Закрытая комната')).toBeTruthy();
    expect(screen.queryByText('LEE')).toBeNull();

    act(() => port.setState({ joining: true }));
    expect(within(kim).getByRole('button', { name: 'Присоединиться' })).toHaveProperty('disabled', true);
  });

  it('says so when nobody watches', async () => {
    await open();
    expect(
      screen.getByText('Пока никто не смотрит. Когда друзья начнут просмотр, они появятся здесь.'),
    ).toBeTruthy();
  });
});
