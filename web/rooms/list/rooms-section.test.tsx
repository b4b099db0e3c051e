import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { fakeRoomPort } from '../../core/test-support/fake-room';
import { resetStore } from '../../core/test-support/reset';
import { stubService, type Reply } from '../../core/test-support/service';
import { RoomListStore } from './list-store';
import { RoomsSection } from './rooms-section';

const port = fakeRoomPort();
const LIST = 'GET rooms/public?q=&joinable_only=false&active_only=false&limit=40&offset=0';

const listed = [
  {
    room_code: 'vk1',
    room_name: 'Клипы',
    playback_source: 'vk',
    participants_count: 3,
    current_media: {
      id: 'v',
      source_type: 'vk_video',
      source_value: 'x',
      title: null,
      thumbnail_url: 'https://img.example.org/1.jpg',
    },
  },
  {
    room_code: 'RT1',
    room_name: ' ',
    is_locked: true,
    playback_source: 'direct',
    current_media: {
      id: 'm',
      source_type: 'rutube_video',
      source_value: 'x',
      title: 'Закат',
      thumbnail_url: 'javascript:alert(1)',
    },
  },
];

let reply: () => Reply | Promise<Reply>;
let calls: string[];
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(RoomListStore);
  resetStore(NavigationStore);
  resetStore(port);
  calls = [];
  reply = () => [200, listed];
  stubService((key) => {
    calls.push(key);
    return key === LIST ? reply() : 'fail';
  });
});
afterEach(() => vi.unstubAllGlobals());

const cards = () => screen.queryAllByRole('article').map((a) => a.getAttribute('aria-label'));

describe('rooms section', () => {
  it('lists the open rooms as cards, filtered by chip and search', async () => {
    render(<RoomsSection />);
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await settle();
    expect(calls).toEqual([LIST]);
    expect(cards()).toEqual(['Клипы', 'Комната RT1']);
    const rt = screen.getByRole('article', { name: 'Комната RT1' });
    expect(within(rt).getByText('Закат')).toBeTruthy();
    expect(within(rt).getByText('Rutube')).toBeTruthy();
    expect(within(rt).getByTitle('Вход закрыт')).toBeTruthy();
    expect(within(screen.getByRole('article', { name: 'Клипы' })).getByText('3 зрителя')).toBeTruthy();
    // Only web addresses become pictures; the other card shows the play icon instead.
    const pictures = [...document.querySelectorAll('.room-card__picture')].map((i) => i.getAttribute('src'));
    expect(pictures).toEqual(['https://img.example.org/1.jpg']);

    fireEvent.click(screen.getByRole('button', { name: 'VK Видео' }));
    expect(cards()).toEqual(['Клипы']);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Поиск комнат' }), { target: { value: 'закат' } });
    expect(cards()).toEqual([]);
    expect(screen.getByText('Ничего не найдено')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Все' }));
    expect(cards()).toEqual(['Комната RT1']);
  });

  it('invites to create a room when none are open, and opens the create page', async () => {
    reply = () => [200, []];
    render(<RoomsSection />);
    await settle();
    expect(screen.getByText('Комнат друзей пока нет')).toBeTruthy();
    const creates = screen.getAllByRole('button', { name: 'Создать комнату' });
    expect(creates).toHaveLength(2);
    fireEvent.click(creates[1]);
    expect(NavigationStore.getState().stack).toEqual([{ kind: 'createRoom' }]);
  });

  it('says why the list failed and loads again on "Повторить"', async () => {
    reply = () => [500, { detail: 'База спит' }];
    render(<RoomsSection />);
    await settle();
    expect(screen.getByText('Не удалось загрузить комнаты')).toBeTruthy();
    expect(screen.getByText('База спит')).toBeTruthy();
    // The offline picture, not the one of an empty list.
    const picture = document.querySelector('.zeyo-empty__picture')!.getAttribute('src');
    expect(picture).toMatch(/offline/);
    reply = () => [200, listed];
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await settle();
    expect(cards()).toEqual(['Клипы', 'Комната RT1']);
    expect(calls).toHaveLength(2);
  });

  it('joins by a code typed in lower case with "#", one join at a time', async () => {
    let finish!: () => void;
    // As the room store does: joining from the call until the join settles.
    const join = vi.fn(() => {
      port.setState({ joining: true });
      return new Promise<null>((r) => (finish = () => (port.setState({ joining: false }), r(null))));
    });
    port.setState({ join });
    render(<RoomsSection />);
    await settle();
    const field = screen.getByRole('textbox', { name: 'Код комнаты' }) as HTMLInputElement;
    const formButton = () => within(field.closest('form')!).getByRole('button');
    expect((formButton() as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(field, { target: { value: '#kino9' } });
    expect(field.value).toBe('#KINO9');
    fireEvent.submit(field.closest('form')!);
    expect(join.mock.calls).toEqual([['KINO9']]);
    expect(formButton().textContent).toBe('Входим...');
    // Enter pressed again while the first join runs asks nothing more.
    fireEvent.submit(field.closest('form')!);
    expect(join).toHaveBeenCalledTimes(1);
    expect((formButton() as HTMLButtonElement).disabled).toBe(true);
    // The cards' buttons wait too.
    const cardButton = within(screen.getByRole('article', { name: 'Клипы' })).getByRole('button');
    expect((cardButton as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finish());
    expect(formButton().textContent).toBe('Войти');

    fireEvent.click(cardButton);
    expect(join.mock.calls[1]).toEqual(['VK1']);
  });

  it('shows a failed join under the bar until a new code is typed', async () => {
    port.setState({ error: 'Не удалось войти в комнату. Комната не найдена.' });
    render(<RoomsSection />);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Не удалось войти в комнату. Комната не найдена.');
    fireEvent.change(screen.getByRole('textbox', { name: 'Код комнаты' }), { target: { value: 'a' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(port.getState().error).toBeNull();
  });

  it('keeps a failed join after the section is left, until a card starts another join', async () => {
    const failed = 'Не удалось войти в комнату. Комната не найдена.';
    port.setState({ error: failed });
    const first = render(<RoomsSection />);
    await settle();
    first.unmount();
    expect(port.getState().error).toBe(failed);

    render(<RoomsSection />);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(failed);
    fireEvent.click(within(screen.getByRole('article', { name: 'Клипы' })).getByRole('button'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('waits while a join started elsewhere runs (an invitation link), and is usable after it', async () => {
    const join = vi.fn(async () => null);
    port.setState({ join });
    render(<RoomsSection />);
    await settle();
    const field = screen.getByRole('textbox', { name: 'Код комнаты' }) as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'kino9' } });
    const formButton = () => within(field.closest('form')!).getByRole('button') as HTMLButtonElement;
    const cardButton = () =>
      within(screen.getByRole('article', { name: 'Клипы' })).getByRole('button') as HTMLButtonElement;
    expect(formButton().disabled).toBe(false);

    act(() => port.setState({ joining: true }));
    expect(formButton().textContent).toBe('Входим...');
    expect(formButton().disabled).toBe(true);
    expect(cardButton().disabled).toBe(true);
    fireEvent.submit(field.closest('form')!);
    expect(join).not.toHaveBeenCalled();

    act(() => port.setState({ joining: false }));
    expect(cardButton().disabled).toBe(false);
    fireEvent.submit(field.closest('form')!);
    expect(join.mock.calls).toEqual([['KINO9']]);
  });
});
