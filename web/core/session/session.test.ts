import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VERIFIER_KEY, isAuthLink, type Provider } from './oauth';
import { challengeFor } from './pkce';
import { waitRestored as waitFor } from './session-store';
import { CACHED_USER_KEY } from './user';
import { freshAccount, stubService as service, testUser as user } from '../test-support/service';

const TOKEN = 'zeyo.secure.auth_token';

// Every test starts a fresh page: its own client, session and sign-in.
let account = freshAccount();
let SessionStore = account.session;
let OAuthStore = account.oauth.store;
const getAccessToken = () => account.api.getAccessToken();
const waitRestored = () => waitFor(SessionStore);
const startSignIn = (provider: Provider) => account.oauth.startSignIn(provider);
const redeemSignIn = (query: string) => account.oauth.redeemSignIn(query);

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  account = freshAccount();
  SessionStore = account.session;
  OAuthStore = account.oauth.store;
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
    expect(OAuthStore.getState()).toEqual({ pending: 'yandex', error: null, handoff: null });
  });

  it('a failed start clears the pending provider and shows why', async () => {
    service({ 'POST auth/oauth/vk/start': [503, {}] });
    await startSignIn('vk');
    expect(OAuthStore.getState()).toEqual({
      pending: null,
      error: 'Сервер сейчас недоступен. Попробуй чуть позже.',
      handoff: null,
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
