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
    expect(OAuthStore.getState()).toEqual({ pending: 'vk', error: null, handoff: null });
    expect((yandex as HTMLButtonElement).disabled).toBe(true);
    expect((vk as HTMLButtonElement).disabled).toBe(true);
    expect(vk.querySelector('[aria-label="Загрузка"]')).not.toBeNull();
    expect(yandex.querySelector('[aria-label="Загрузка"]')).toBeNull();

    await act(async () => release(new Response('{}', { status: 429 })));
    expect(screen.getAllByRole('alert').map((a) => a.textContent)).toEqual([
      'Слишком много запросов. Подожди немного и попробуй снова.',
    ]);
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

  it.each([
    [409, 'Этот тег уже занят.', 'Тег', 'vera.k2'],
    [400, 'Ник — от 2 до 20 символов.', 'Ник', 'Вера'],
    [400, 'Проверьте дату рождения: такой даты нет.', 'Дата рождения', '02.01.2000'],
  ])(
    'a %i «%s» shows next to %s, keeps what was typed, and goes once that field changes',
    async (status, detail, label, retyped) => {
      answer = async () => new Response(JSON.stringify({ detail }), { status });
      render(<CompletionScreen />);
      fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '01.01.2000' } });
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Завершить аккаунт' })));
      const field = screen.getByLabelText(label) as HTMLInputElement;
      expect(field.getAttribute('aria-invalid')).toBe('true');
      expect(document.getElementById(field.getAttribute('aria-describedby')!)?.textContent).toBe(detail);
      expect(screen.getAllByText(detail)).toHaveLength(1); // not repeated under the card
      expect((screen.getByLabelText('Тег') as HTMLInputElement).value).toBe('vera.k');
      expect((screen.getByRole('button', { name: 'Завершить аккаунт' }) as HTMLButtonElement).disabled).toBe(
        false,
      );
      expect(SessionStore.getState().state).toBe('incomplete');

      fireEvent.change(field, { target: { value: retyped } });
      expect(screen.queryByText(detail)).toBeNull();
      expect(field.getAttribute('aria-invalid')).toBeNull();
    },
  );

  it('a failure of no one field shows under the card and goes with the next edit', async () => {
    answer = async () => new Response('{}', { status: 503 });
    render(<CompletionScreen />);
    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '01.01.2000' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Завершить аккаунт' })));
    const sorry = 'Сервер сейчас недоступен. Попробуй чуть позже.';
    expect(screen.getAllByRole('alert').map((a) => a.textContent)).toEqual([sorry]);
    fireEvent.change(screen.getByLabelText('Ник'), { target: { value: 'Вера К' } });
    expect(screen.queryByText(sorry)).toBeNull();
  });

  it('a disabled «Завершить аккаунт» says what is still missing', () => {
    SessionStore.setState({ user: { ...user, name: null, username: null } });
    render(<CompletionScreen />);
    const finish = screen.getByRole('button', { name: 'Завершить аккаунт' }) as HTMLButtonElement;
    const says = () => document.getElementById(finish.getAttribute('aria-describedby') ?? '')?.textContent;
    expect(finish.disabled).toBe(true);
    expect(says()).toBe(
      'Чтобы завершить, укажите дату рождения, ник от 2 до 20 символов, тег от 3 символов.',
    );
    fireEvent.change(screen.getByLabelText('Дата рождения'), { target: { value: '01.01.2000' } });
    fireEvent.change(screen.getByLabelText('Ник'), { target: { value: 'Вера' } });
    expect(says()).toBe('Чтобы завершить, укажите тег от 3 символов.');
    fireEvent.change(screen.getByLabelText('Тег'), { target: { value: 'vera' } });
    expect(finish.disabled).toBe(false);
    expect(finish.getAttribute('aria-describedby')).toBeNull();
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
