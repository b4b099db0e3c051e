import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetConnectivityForTests } from '../api/connectivity';
import { getAccessToken } from '../api/client';
import { OAuthStore, VERIFIER_KEY, isAuthLink, redeemSignIn, startSignIn } from './oauth';
import { challengeFor } from './pkce';
import { SessionStore, resetSessionForTests, waitRestored } from './session-store';
import { CACHED_USER_KEY, type User } from './user';

const TOKEN = 'zeyo.secure.auth_token';
const user = (over: Partial<User> = {}): User => ({
  id: 'u1',
  name: 'Аня',
  username: 'anya',
  avatar_url: null,
  email: 'anya@example.org',
  profile_completed: true,
  dissemination_consent: true,
  ...over,
});

/** Routes fetch by "METHOD path" to a status and body; records the calls. */
function service(routes: Record<string, [number, unknown] | 'fail'>) {
  const calls: { key: string; body: unknown; auth: string | undefined }[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const key = `${init.method ?? 'GET'} ${url.replace(/^.*\/zeyo-api\//, '')}`;
    const headers = (init.headers ?? {}) as Record<string, string>;
    calls.push({
      key,
      body: init.body ? JSON.parse(String(init.body)) : undefined,
      auth: headers.Authorization,
    });
    const r = routes[key];
    if (!r || r === 'fail') throw new TypeError('Failed to fetch');
    return new Response(JSON.stringify(r[1]), { status: r[0] });
  });
  return calls;
}

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetConnectivityForTests();
  resetSessionForTests();
  OAuthStore.setState({ pending: null, error: null });
});
afterEach(() => vi.unstubAllGlobals());

describe('restore', () => {
  it('without a stored token is signed out', async () => {
    const calls = service({});
    await SessionStore.getState().restore();
    expect(SessionStore.getState().state).toBe('unauthorized');
    expect(calls).toEqual([]);
  });

  it('with a token and no network opens with the cached user and stays signed in', async () => {
    localStorage.setItem(TOKEN, 't1');
    localStorage.setItem(CACHED_USER_KEY, JSON.stringify(user()));
    service({ 'GET auth/me': 'fail' });
    const restoring = SessionStore.getState().restore();
    await waitRestored();
    expect(SessionStore.getState()).toMatchObject({
      state: 'authorized',
      token: 't1',
      user: { name: 'Аня' },
    });
    await restoring;
    expect(SessionStore.getState()).toMatchObject({ state: 'authorized', user: { name: 'Аня' } });
  });

  it('without a cached user shows the placeholder until the service answers', async () => {
    localStorage.setItem(TOKEN, 't1');
    let answer!: () => void;
    vi.stubGlobal(
      'fetch',
      () =>
        new Promise<Response>(
          (r) => (answer = () => r(new Response(JSON.stringify(user({ profile_completed: false }))))),
        ),
    );
    const restoring = SessionStore.getState().restore();
    await waitRestored();
    expect(SessionStore.getState().user).toMatchObject({ id: 'cached', name: 'Пользователь' });
    answer();
    await restoring;
    expect(SessionStore.getState()).toMatchObject({ state: 'incomplete', user: { id: 'u1' } });
    expect(JSON.parse(localStorage.getItem(CACHED_USER_KEY)!).id).toBe('u1');
  });

  it('a 401 for the stored token signs out and deletes the token', async () => {
    localStorage.setItem(TOKEN, 'revoked');
    localStorage.setItem(CACHED_USER_KEY, JSON.stringify(user()));
    service({ 'GET auth/me': [401, { detail: 'Invalid token' }] });
    await SessionStore.getState().restore();
    await vi.waitFor(() => expect(localStorage.getItem(TOKEN)).toBeNull());
    expect(SessionStore.getState()).toMatchObject({ state: 'unauthorized', user: null, token: null });
    expect(localStorage.getItem(CACHED_USER_KEY)).toBeNull();
    expect(getAccessToken()).toBeNull();
  });

  it('a 403 account_banned sets the ban, and only sign-out clears it', async () => {
    localStorage.setItem(TOKEN, 't1');
    service({ 'GET auth/me': [403, { detail: { code: 'account_banned', banned_until: null } }] });
    await SessionStore.getState().restore();
    expect(SessionStore.getState().ban).toEqual({ until: null });
    await SessionStore.getState().logout();
    expect(SessionStore.getState().ban).toBeNull();
  });
});

describe('sign-in', () => {
  it('starts with a fresh proof key and keeps the verifier for the return', async () => {
    const calls = service({ 'POST auth/oauth/yandex/start': [200, { url: 'http://127.0.0.1:8787/id?x=1' }] });
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign, origin: 'http://app.test', pathname: '/app' });
    await startSignIn('yandex');
    const verifier = localStorage.getItem(VERIFIER_KEY)!;
    expect(verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(calls[0].body).toEqual({
      app_challenge: await challengeFor(verifier),
      return_url: 'http://app.test/app',
    });
    expect(assign).toHaveBeenCalledWith('http://127.0.0.1:8787/id?x=1');
    expect(OAuthStore.getState()).toEqual({ pending: 'yandex', error: null });
  });

  it('a failed start clears the pending provider and shows why', async () => {
    service({ 'POST auth/oauth/vk/start': [503, {}] });
    await startSignIn('vk');
    expect(OAuthStore.getState()).toEqual({
      pending: null,
      error: 'Сервер сейчас недоступен. Попробуй чуть позже.',
    });
  });

  it('the same link redeemed twice signs in once, after restore has finished', async () => {
    const calls = service({
      'POST auth/oauth/redeem': [200, { access_token: 'fresh', user: user({ profile_completed: false }) }],
    });
    localStorage.setItem(VERIFIER_KEY, 'v'.repeat(64));
    const first = redeemSignIn('ticket=T1');
    const second = redeemSignIn('ticket=T1');
    await Promise.resolve();
    expect(SessionStore.getState().state).toBe('loading');
    await SessionStore.getState().restore();
    await Promise.all([first, second]);
    expect(calls.filter((c) => c.key === 'POST auth/oauth/redeem')).toHaveLength(1);
    expect(calls[0].body).toEqual({
      ticket: 'T1',
      app_verifier: 'v'.repeat(64),
      dissemination_consent: true,
    });
    expect(SessionStore.getState()).toMatchObject({ state: 'incomplete', token: 'fresh' });
    expect(localStorage.getItem(TOKEN)).toBe('fresh');
    expect(localStorage.getItem(VERIFIER_KEY)).toBeNull();
  });

  it.each([
    ['error=cancelled', null],
    ['error=access_denied', 'access_denied'],
    ['ticket=T', null],
  ])('a return of %s without a verifier shows %j', async (query, error) => {
    const calls = service({});
    await redeemSignIn(query);
    expect(OAuthStore.getState().error).toBe(error);
    expect(calls).toEqual([]);
  });

  it.each([
    ['zeyo://auth?ticket=abc', true],
    ['ZEYO://AUTH/?ticket=abc', true],
    ['zeyo://auth', true],
    ['zeyo://authx?ticket=abc', false],
    ['zeyo://join?code=ABC', false],
    ['https://zeyo.ru/auth?ticket=abc', false],
  ])('isAuthLink(%s) is %s', (link, yes) => {
    expect(isAuthLink(link)).toBe(yes);
  });
});
