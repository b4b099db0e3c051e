import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConnectivityStore } from '../api/connectivity';
import { BanScreen, banText } from './ban-screen';
import { CompletionScreen } from './completion-screen';
import { ConsentScreen } from './consent-screen';
import { OAuthStore } from './oauth';
import { SessionStore } from './session-store';
import { SignInScreen } from './sign-in-screen';
import { resetStore } from '../test-support/reset';
import { stubService, testUser } from '../test-support/service';

const user = testUser({
  name: 'Вера Кино',
  username: 'Vera.K',
  email: null,
  profile_completed: false,
  dissemination_consent: false,
});

let sent: { key: string; body: unknown }[] = [];
let answer: (key: string) => Promise<Response>;

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  // The screens draw the page's own stores: back to how a page starts.
  resetStore(ConnectivityStore);
  resetStore(SessionStore);
  resetStore(OAuthStore);
  answer = async () => new Response('{}', { status: 500 });
  sent = [];
  stubService((key, call) => {
    sent.push({ key, body: call.body });
    return answer(key);
  });
  vi.stubGlobal('open', vi.fn());
});
afterEach(() => vi.unstubAllGlobals());

describe('sign-in screen', () => {
  it('enables the providers only with both boxes ticked, and not while one is pending', async () => {
    let release!: (r: Response) => void;
    answer = () => new Promise((r) => (release = r));
    render(<SignInScreen />);
    const yandex = screen.getByRole('button', { name: 'Войти с Яндекс ID' });
    const vk = screen.getByRole('button', { name: 'Войти с VK ID' });
    const first = screen.getByRole('checkbox', { name: /согласие на обработку персональных данных/ });

    // The link opens the legal page outside and does not tick the box.
    fireEvent.click(screen.getByRole('link', { name: 'согласие на обработку персональных данных' }));
    expect(window.open).toHaveBeenCalledWith(
      'http://127.0.0.1:8787/zeyo-legal/consent.html',
      '_blank',
      'noopener,noreferrer',
    );
    expect((first as HTMLInputElement).checked).toBe(false);

    fireEvent.click(first);
    expect((yandex as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox', { name: /показывать мой профиль/ }));
    expect((yandex as HTMLButtonElement).disabled).toBe(false);

    OAuthStore.setState({ error: 'старая ошибка' });
    await act(async () => fireEvent.click(vk));
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    expect(OAuthStore.getState()).toEqual({ pending: 'vk', error: null });
    expect((yandex as HTMLButtonElement).disabled).toBe(true);
    expect((vk as HTMLButtonElement).disabled).toBe(true);
    expect(vk.querySelector('[aria-label="Загрузка"]')).not.toBeNull();
    expect(yandex.querySelector('[aria-label="Загрузка"]')).toBeNull();

    await act(async () => release(new Response('{}', { status: 429 })));
    expect(screen.getByRole('alert').textContent).toBe(
      'Слишком много запросов. Подожди немного и попробуй снова.',
    );
    expect((vk as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('completion screen', () => {
  beforeEach(() => SessionStore.setState({ state: 'incomplete', user, token: 't' }));

  it('cleans what is typed and sends the profile once everything is valid', async () => {
    answer = async () => new Response(JSON.stringify({ ...user, name: 'Вера', profile_completed: true }));
    render(<CompletionScreen />);
    const finish = screen.getByRole('button', { name: 'Завершить аккаунт' }) as HTMLButtonElement;
    expect((screen.getByLabelText('Ник') as HTMLInputElement).value).toBe('Вера Кино');
    expect((screen.getByLabelText('Тег') as HTMLInputElement).value).toBe('vera.k');

    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '3102199' } });
    expect((screen.getByLabelText('Дата рождения') as HTMLInputElement).value).toBe('31.02.199');
    expect(screen.queryByText(/Проверьте дату/)).toBeNull();
    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '31.02.1990' } });
    expect(screen.getByText('Проверьте дату: «Кинолад» можно пользоваться с 8 лет.')).toBeTruthy();
    expect(finish.disabled).toBe(true);

    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '28.02.1990' } });
    fireEvent.change(screen.getByLabelText('Ник'), { target: { value: '  Вера   К  ' } });
    fireEvent.change(screen.getByLabelText('Тег'), { target: { value: 'Vera K!' } });
    expect(screen.getByText('Твой тег: @verak')).toBeTruthy();
    expect(finish.disabled).toBe(false);

    await act(async () => fireEvent.click(finish));
    expect(sent).toEqual([
      { key: 'PATCH users/me', body: { name: 'Вера К', username: 'verak', birth_date: '1990-02-28' } },
    ]);
    expect(SessionStore.getState()).toMatchObject({ state: 'authorized', user: { name: 'Вера' } });
  });

  it('shows the failure and lets the user try again with everything kept', async () => {
    answer = async () => new Response(JSON.stringify({ detail: 'Этот тег уже занят.' }), { status: 409 });
    render(<CompletionScreen />);
    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '01.01.2000' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Завершить аккаунт' })));
    expect(screen.getByRole('alert').textContent).toBe('Этот тег уже занят.');
    expect((screen.getByLabelText('Тег') as HTMLInputElement).value).toBe('vera.k');
    expect((screen.getByRole('button', { name: 'Завершить аккаунт' }) as HTMLButtonElement).disabled).toBe(
      false,
    );
    expect(SessionStore.getState().state).toBe('incomplete');
  });
});

describe('consent screen', () => {
  it('posts the consent and takes the new user', async () => {
    SessionStore.setState({ state: 'authorized', user: { ...user, profile_completed: true }, token: 't' });
    answer = async () =>
      new Response(JSON.stringify({ ...user, profile_completed: true, dissemination_consent: true }));
    render(<ConsentScreen />);
    const proceed = screen.getByRole('button', { name: 'Продолжить' }) as HTMLButtonElement;
    expect(proceed.disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox'));
    await act(async () => fireEvent.click(proceed));
    expect(sent.map((s) => s.key)).toEqual(['POST auth/me/dissemination-consent']);
    expect(SessionStore.getState().user?.dissemination_consent).toBe(true);
  });
});

describe('ban screen', () => {
  it.each([
    [null, 'Блокировка бессрочная.'],
    ['2031-03-05T09:07:00', 'Блокировка действует до 5 марта 2031 г., 09:07.'],
  ])('until %j says %s', (until, text) => {
    expect(banText(until)).toBe(text);
  });

  it('signs out from the ban', async () => {
    SessionStore.setState({ state: 'authorized', user, token: 't', ban: { until: null } });
    render(<BanScreen />);
    expect(screen.getByText(/Блокировка бессрочная\./)).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Выйти из аккаунта' })));
    expect(SessionStore.getState()).toMatchObject({ state: 'unauthorized', ban: null });
  });
});
