import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ApiError } from '../../core/api';
import { SessionStore } from '../../core/session';
import { fakeRoomPort } from '../../core/test-support/fake-room';
import { resetStore } from '../../core/test-support/reset';
import { testUser } from '../../core/test-support/service';
import { createListeners } from '../../kit/listeners';
import { deferred } from '../../kit/testing/deferred';
import type { MoodsApi } from './api';
import { MoodCard } from './mood-card';
import { MoodPicker } from './mood-picker';
import { createWatchMoodStore } from './mood-store';
import type { FriendMood, Mood } from './types';

const port = fakeRoomPort();
const START = new Date(2030, 4, 1, 23, 30).getTime();
const MIN = 60_000;

const mood = (over: Partial<Mood> = {}): Mood => ({
  genre: 'any',
  when: 'night',
  text: 'Хочу посмотреть что-нибудь ночью',
  expires_at: START + 60 * MIN,
  can_invite: true,
  ...over,
});
const friend = (id: string, over: Partial<Mood> = {}): FriendMood => ({
  user: { id, name: id.toUpperCase(), username: id, avatar_url: null },
  mood: mood({ text: `Настроение ${id}`, ...over }),
});

function setup(friends: FriendMood[] = [], mine: Mood | null = null) {
  const api = {
    load: vi.fn<MoodsApi['load']>(async () => ({ mine, friends })),
    set: vi.fn<MoodsApi['set']>(async (genre, when) => mood({ genre, when, text: 'Новый статус' })),
    clear: vi.fn<MoodsApi['clear']>(async () => {}),
    invite: vi.fn<MoodsApi['invite']>(async () => 'ROOM1'),
  };
  const none = createListeners();
  const store = createWatchMoodStore({
    api,
    tzOffset: () => 180,
    onAccountChange: none.add,
    onBlocked: () => {},
    onRestored: none.add,
  });
  return { store, api };
}

const settle = () => act(async () => {});
const rowNames = () =>
  screen.queryAllByRole('listitem').map((li) => within(li).getAllByRole('button')[1].textContent);

beforeEach(() => {
  vi.useFakeTimers({ now: START });
  resetStore(port);
  SessionStore.setState({ user: testUser({ name: 'Аня' }) });
});
afterEach(() => {
  vi.useRealTimers();
  SessionStore.setState({ user: null });
});

describe('home mood card', () => {
  it('hides a friend whose mood runs out within a minute, without a reload', async () => {
    const { store, api } = setup([friend('ann', { expires_at: START + 30_000 }), friend('bob')]);
    render(<MoodCard store={store} />);
    await settle();
    expect(rowNames()).toEqual(['ANN', 'BOB']);
    // The minute's reload fails (and keeps the list), so only the clock can take Ann away.
    api.load.mockRejectedValue(new ApiError(503, null));
    await act(async () => vi.advanceTimersByTimeAsync(MIN));
    expect(rowNames()).toEqual(['BOB']);
    expect(api.load).toHaveBeenCalledTimes(2);
  });

  it('shows three friends until «Ещё {n}» and folds them back with «Свернуть»', async () => {
    const ids = ['a', 'b', 'c', 'd', 'e'];
    const { store } = setup([...ids.map((id) => friend(id)), friend('gone', { expires_at: START - 1 })]);
    render(<MoodCard store={store} />);
    await settle();
    expect(rowNames()).toEqual(['A', 'B', 'C']);
    fireEvent.click(screen.getByRole('button', { name: 'Ещё 2' }));
    expect(rowNames()).toEqual(['A', 'B', 'C', 'D', 'E']);
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть' }));
    expect(rowNames()).toEqual(['A', 'B', 'C']);
  });

  it('says what the own row will do, and shows the live own mood with its end', async () => {
    const { store } = setup([], mood({ text: 'Хочу хоррор', expires_at: START + 90 * MIN }));
    render(<MoodCard store={store} />);
    expect(screen.getByText('Что хочешь посмотреть?')).toBeTruthy();
    expect(screen.getByText('Друзья увидят и смогут позвать')).toBeTruthy();
    await settle();
    expect(screen.getByText('Хочу хоррор')).toBeTruthy();
    expect(screen.getByText('Друзья видят до 01:00')).toBeTruthy();
    act(() => vi.advanceTimersByTime(90 * MIN));
    expect(screen.getByText('Друзья увидят и смогут позвать')).toBeTruthy();
  });

  it('asks again every minute while shown, so an invitation to the own mood offers «Войти» without a reload', async () => {
    const { store, api } = setup([], mood({ text: 'Хочу хоррор' }));
    render(<MoodCard store={store} />);
    await settle();
    expect(screen.queryByRole('button', { name: 'Тебя позвали, войти в комнату' })).toBeNull();
    api.load.mockResolvedValue({
      mine: mood({ text: 'Хочу хоррор', room_code: 'ROOM7' }),
      friends: [friend('mark')],
    });
    await act(async () => vi.advanceTimersByTimeAsync(MIN - 1));
    expect(api.load).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(api.load).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Настроение mark')).toBeTruthy();
    const join = vi.fn(async () => null);
    port.setState({ join });
    fireEvent.click(screen.getByRole('button', { name: 'Тебя позвали, войти в комнату' }));
    expect(join).toHaveBeenCalledWith('ROOM7');
  });

  it('offers a room, an invitation or nothing, and «Ещё раз» with the reason after a failure', async () => {
    const { store, api } = setup([
      friend('ann', { room_code: 'R1' }),
      friend('bob'),
      friend('cid', { can_invite: false }),
    ]);
    const join = vi.fn(async () => null);
    port.setState({ join });
    render(<MoodCard store={store} />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Позвали, войти в комнату с ANN' }));
    expect(join).toHaveBeenCalledWith('R1');
    act(() => port.setState({ joining: true }));
    expect(screen.getByRole('button', { name: 'Позвали, войти в комнату с ANN' })).toHaveProperty(
      'disabled',
      true,
    );

    const cid = screen.getAllByRole('listitem')[2];
    expect(
      within(cid)
        .getAllByRole('button')
        .map((b) => b.getAttribute('aria-label')),
    ).toEqual(['Профиль CID', 'Профиль CID']);

    expect(screen.getByRole('button', { name: 'Позвать BOB смотреть вместе' }).textContent).toBe('Позвать');
    api.invite.mockRejectedValueOnce(new ApiError(403, 'Нельзя позвать.'));
    fireEvent.click(screen.getByRole('button', { name: 'Позвать BOB смотреть вместе' }));
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Не удалось позвать. Нельзя позвать.');
    expect(screen.getByRole('button', { name: 'Позвать BOB смотреть вместе' }).textContent).toBe('Ещё раз');
    fireEvent.click(screen.getByRole('button', { name: 'Позвать BOB смотреть вместе' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getAllByRole('button', { name: /^Позвали, войти в комнату с/ })).toHaveLength(2);
  });
});

describe('mood picker', () => {
  const dialog = () => screen.getByRole('dialog', { name: 'Что хочешь посмотреть?' });
  const checked = (group: string) =>
    within(screen.getByRole('radiogroup', { name: group }))
      .getAllByRole('radio')
      .filter((r) => r.getAttribute('aria-checked') === 'true')
      .map((r) => r.textContent);
  const buttons = () =>
    within(dialog())
      .getAllByRole('button')
      .filter((b) => b.getAttribute('role') !== 'radio');

  it.each<[number, number, string]>([
    [23, 30, 'Ночью'],
    [14, 0, 'Вечером'],
    [4, 59, 'Ночью'],
    [5, 0, 'Вечером'],
    [22, 59, 'Вечером'],
  ])('opened at %i:%i starts on «%s» and any genre', (h, m, when) => {
    const { store } = setup();
    render(<MoodPicker store={store} onClose={() => {}} now={() => new Date(2030, 4, 1, h, m)} />);
    expect(checked('Когда')).toEqual([when]);
    expect(checked('Жанр')).toEqual(['Что угодно']);
    expect(screen.getByRole('button', { name: 'Показать друзьям' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Убрать статус' })).toBeNull();
  });

  it('sends the choice, holds every button and the backdrop while it runs, and shows a failure', async () => {
    const { store, api } = setup();
    const answer = deferred<Mood>();
    api.set.mockReturnValueOnce(answer.promise);
    const onClose = vi.fn();
    render(<MoodPicker store={store} onClose={onClose} />);
    act(() => vi.advanceTimersByTime(40));
    fireEvent.click(screen.getByRole('radio', { name: 'Аниме' }));
    fireEvent.click(screen.getByRole('radio', { name: 'Сейчас' }));
    fireEvent.click(screen.getByRole('button', { name: 'Показать друзьям' }));
    expect(api.set).toHaveBeenCalledWith('anime', 'now', 180);
    expect(buttons().every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    const backdrop = dialog().parentElement!;
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    fireEvent.click(backdrop);
    expect(onClose).not.toHaveBeenCalled();

    answer.reject(new ApiError(503));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(
      'Не удалось сохранить статус. Сервер сейчас недоступен. Попробуй чуть позже.',
    );
    expect(buttons().some((b) => (b as HTMLButtonElement).disabled)).toBe(false);
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    fireEvent.click(backdrop);
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole('button', { name: 'Показать друзьям' }));
    await settle();
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(store.getState().mine?.text).toBe('Новый статус');
  });

  it('with a live mood starts on it, updates or clears it, and Escape closes without going further', async () => {
    const { store, api } = setup();
    store.getState().absorbMine(mood({ genre: 'drama', when: 'now' }));
    const pageKeys = vi.fn();
    window.addEventListener('keydown', pageKeys);
    const onClose = vi.fn();
    render(<MoodPicker store={store} onClose={onClose} />);
    expect(checked('Жанр')).toEqual(['Драма']);
    expect(checked('Когда')).toEqual(['Сейчас']);
    expect(screen.getByRole('button', { name: 'Обновить' })).toBeTruthy();
    fireEvent.keyDown(dialog(), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(pageKeys).not.toHaveBeenCalled();
    window.removeEventListener('keydown', pageKeys);

    fireEvent.click(screen.getByRole('button', { name: 'Убрать статус' }));
    await settle();
    expect(api.clear).toHaveBeenCalledTimes(1);
    expect(store.getState().mine).toBeNull();
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
