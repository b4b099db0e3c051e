// Sign-in inside the shell: the provider goes to the system browser, which may not open, and the token
// goes to a keyring, which may refuse.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConnectivityStore } from '../api/connectivity';
import { OAuthStore, VERIFIER_KEY, redeemSignIn } from './oauth';
import { SessionStore, UNSAVED_TEXT } from './session-store';
import { SignInScreen } from './sign-in-screen';
import { UnsavedNotice } from './unsaved-notice';
import { fakeShell } from '../test-support/fake-shell';
import { resetStore } from '../test-support/reset';
import { stubService, testUser } from '../test-support/service';

const shell = fakeShell();
const ADDRESS = 'http://127.0.0.1:8787/zeyo-id/authorize?state=abc';
const NO_BROWSER =
  'Could not open the address: Failed to find default application for content type ‘x-scheme-handler/http’';

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(SessionStore);
  resetStore(OAuthStore);
  shell.install();
});
afterEach(() => {
  shell.uninstall();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function pressYandex() {
  render(<SignInScreen />);
  fireEvent.click(screen.getByRole('checkbox', { name: /согласие на обработку персональных данных/ }));
  fireEvent.click(screen.getByRole('checkbox', { name: /показывать мой профиль/ }));
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Войти с Яндекс ID' })));
  await screen.findByRole('heading', { name: 'Продолжите вход в браузере' });
}

describe('continue in the browser', () => {
  beforeEach(() => {
    stubService({ 'POST auth/oauth/yandex/start': [200, { url: ADDRESS }] });
  });

  it('with no browser to open, shows the address to copy and the system’s reason', async () => {
    shell.answers.opener_open_url = () => {
      throw new Error(NO_BROWSER);
    };
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await pressYandex();
    await screen.findByText('Браузер не открылся.');

    expect(shell.calls.find(([c]) => c === 'opener_open_url')?.[1]).toEqual({ url: ADDRESS });
    expect(screen.getByRole('heading', { name: 'Продолжите вход в браузере' })).toBeTruthy();
    expect((screen.getByLabelText('Адрес входа') as HTMLInputElement).value).toBe(ADDRESS);
    const failure = screen.getByText('Браузер не открылся.').closest('[role="alert"]')!;
    expect(failure.textContent).toContain('Браузер не открылся.');
    expect(failure.textContent).toContain(NO_BROWSER);

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Скопировать адрес' })));
    expect(writeText).toHaveBeenCalledWith(ADDRESS);
    expect(screen.getByRole('button', { name: 'Адрес скопирован' })).toBeTruthy();

    // A second try that works takes the failure away; going back shows the providers again.
    shell.answers.opener_open_url = () => null;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Открыть в браузере' })));
    expect(screen.queryByText(/Браузер не открылся/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Назад ко входу' }));
    expect(screen.getByRole('button', { name: 'Войти с Яндекс ID' })).toBeTruthy();
    expect(localStorage.getItem(VERIFIER_KEY)).not.toBeNull(); // a link that still comes back is redeemed
  });

  it('when the browser opens, waits with the address at hand and no failure', async () => {
    shell.answers.opener_open_url = () => null;
    await pressYandex();
    expect(OAuthStore.getState()).toEqual({
      pending: null,
      error: null,
      handoff: { url: ADDRESS, failure: null },
    });
    expect(screen.getByRole('status').textContent).toMatch(/Войдите там — браузер вернёт вас в приложение/);
    expect(screen.queryByText(/Браузер не открылся/)).toBeNull();
  });

  it('where the clipboard is refused, selects the address for Ctrl+C', async () => {
    shell.answers.opener_open_url = () => null;
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: () => Promise.reject(new DOMException('no', 'NotAllowedError')) },
      configurable: true,
    });
    await pressYandex();
    const field = screen.getByLabelText('Адрес входа') as HTMLInputElement;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Скопировать адрес' })));
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, ADDRESS.length]);
    expect(screen.getByText('Адрес выделен — скопируйте его сочетанием Ctrl+C.')).toBeTruthy();
  });
});

describe('a keyring that refuses the token after the ticket is spent', () => {
  it('keeps the session for this run, says so, and stores it on a retry', async () => {
    const kept = new Map<string, string>();
    let refuse = true;
    shell.answers.secure_get = () => null;
    shell.answers.secure_set = ({ key, value }) => {
      if (refuse) throw new Error('Prompt dismissed');
      kept.set(String(key), String(value));
    };
    const redeems = stubService({
      'POST auth/oauth/redeem': [200, { access_token: 'fresh', user: testUser() }],
    });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await SessionStore.getState().restore();
    localStorage.setItem(VERIFIER_KEY, 'v'.repeat(64));
    await redeemSignIn('ticket=T1');

    expect(redeems).toHaveLength(1);
    expect(OAuthStore.getState().error).toBeNull();
    expect(SessionStore.getState()).toMatchObject({ state: 'authorized', token: 'fresh' });
    render(<UnsavedNotice />);
    expect(screen.getByRole('alert').textContent).toContain(UNSAVED_TEXT);
    expect(screen.getByRole('alert').textContent).toContain('Prompt dismissed');

    // Still refused: the sentence stays, the session too.
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Сохранить вход' })));
    expect(screen.getByRole('alert')).toBeTruthy();
    refuse = false;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Сохранить вход' })));
    expect(kept.get('auth_token')).toBe('fresh');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(SessionStore.getState()).toMatchObject({ state: 'authorized', token: 'fresh', unsaved: null });
    expect(redeems).toHaveLength(1);
  });
});
