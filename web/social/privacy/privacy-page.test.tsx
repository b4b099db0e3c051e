import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { resetStore } from '../../core/test-support/reset';
import { stubService, type Reply, type ServiceCall } from '../../core/test-support/service';
import { createListeners } from '../../kit/listeners';
import { deferred } from '../../kit/testing/deferred';
import { privacyApi } from './api';
import { createBlockedStore } from './blocked-store';
import { PrivacyPage } from './privacy-page';
import { createPrivacyStore } from './privacy-store';

const RECORD = {
  privacy_dm: 'following',
  privacy_invite: 'friends',
  privacy_now_watching: 'friends',
  content_prefs: ['anime', 'movies', 'games'],
  show_activity: true,
  show_friends: true,
  show_hours: true,
  show_taste: true,
};

let replies: Record<string, (call: ServiceCall) => Reply | Promise<Reply>>;
let puts: unknown[];
let stored: Record<string, unknown>;
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

function page() {
  const none = createListeners();
  const store = createPrivacyStore({ api: privacyApi, onAccountChange: none.add });
  const blocked = createBlockedStore({
    api: privacyApi,
    unblock: async () => null,
    onAccountChange: none.add,
  });
  render(<PrivacyPage store={store} blocked={blocked} />);
  return store;
}

const dm = () => screen.getByRole('radiogroup', { name: 'Кто может мне писать' });
const chosen = () =>
  within(dm())
    .getAllByRole('radio')
    .filter((r) => r.getAttribute('aria-checked') === 'true')
    .map((r) => r.textContent);
const chips = () =>
  within(screen.getByRole('group', { name: 'Типы контента' }))
    .getAllByRole('button')
    .map((b) => `${b.textContent}${b.getAttribute('aria-pressed') === 'true' ? '+' : ''} (${b.title})`);
const controls = () => [
  ...within(dm()).getAllByRole('radio'),
  ...within(screen.getByRole('group', { name: 'Типы контента' })).getAllByRole('button'),
  screen.getByRole('switch', { name: 'Показывать мою активность другим' }),
];

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  puts = [];
  stored = { ...RECORD };
  replies = {
    'GET users/me/privacy': () => [200, stored],
    'GET users/me/blocks': () => [200, []],
    'PUT users/me/privacy': (call) => {
      puts.push(call.body);
      stored = { ...stored, ...(call.body as object) };
      return [200, stored];
    },
  };
  stubService((key, call) => replies[key]?.(call) ?? 'fail');
});
afterEach(() => vi.unstubAllGlobals());

describe('privacy page', () => {
  it('shows the record: an older «following» as «Только друзья», known content kinds with their tooltips', async () => {
    page();
    expect(screen.getByText('Загружаем текущие настройки…')).toBeTruthy();
    await settle();
    expect(chosen()).toEqual(['Только друзья']);
    expect(chips()).toEqual([
      'Фильмы+ (Полнометражное кино и короткий метр)',
      'Сериалы (Сериалы и мини-сериалы)',
      'Мультфильмы (Анимационные фильмы и сериалы)',
      'Аниме+ (Японская анимация)',
    ]);
    expect(screen.getByRole('switch', { name: 'Показывать мою активность другим' })).toHaveProperty(
      'ariaChecked',
      'true',
    );
  });

  it('applies a change at once and sends only it, with who may invite beside who may write', async () => {
    page();
    await settle();
    fireEvent.click(screen.getByRole('radio', { name: 'Никто' }));
    expect(chosen()).toEqual(['Никто']);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Сериалы' }));
    await settle();
    fireEvent.click(screen.getByRole('switch', { name: 'Показывать мою активность другим' }));
    await settle();
    // Choosing what is already chosen sends nothing.
    fireEvent.click(screen.getByRole('radio', { name: 'Никто' }));
    await settle();
    expect(puts).toEqual([
      { privacy_dm: 'none', privacy_invite: 'friends' },
      { content_prefs: ['movies', 'anime', 'series'] },
      { show_activity: false },
    ]);
  });

  it('keeps every control still while a change saves, and a failure brings the previous choice back', async () => {
    page();
    await settle();
    const answer = deferred<Reply>();
    replies['PUT users/me/privacy'] = (call) => {
      puts.push(call.body);
      return answer.promise;
    };
    fireEvent.click(screen.getByRole('radio', { name: 'Все' }));
    expect(chosen()).toEqual(['Все']);
    expect(controls().every((c) => (c as HTMLButtonElement).disabled)).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Аниме' }));
    expect(puts).toHaveLength(1);

    answer.resolve(503);
    await settle();
    expect(chosen()).toEqual(['Только друзья']);
    expect(screen.getByRole('alert').textContent).toBe('Не удалось сохранить. Проверь соединение.');
    expect(controls().some((c) => (c as HTMLButtonElement).disabled)).toBe(false);
  });

  it('says when the settings did not load and tries again on «Повторить»', async () => {
    replies['GET users/me/privacy'] = () => 500;
    page();
    await settle();
    expect(screen.getByText('Не удалось загрузить настройки конфиденциальности.')).toBeTruthy();
    replies['GET users/me/privacy'] = () => [200, RECORD];
    fireEvent.click(screen.getAllByRole('button', { name: 'Повторить' })[0]);
    await settle();
    expect(chosen()).toEqual(['Только друзья']);
  });
});
