// Signing in through an external identity provider with a proof key, and redeeming the ticket it returns.
import { readLocal, removeLocal, writeLocal } from '../../kit/local-store';
import { defineStore } from '../../kit/store';
import { GENERIC_FAILURE, apiRequest, errorText } from '../api';
import { platform } from '../platform';
import { challengeFor, makeVerifier } from './pkce';
import { SessionStore, waitRestored } from './session-store';
import { parseAuthResponse } from './user';

export type Provider = 'yandex' | 'vk';

export const providers: readonly { id: Provider; label: string; logo: string }[] = [
  { id: 'yandex', label: 'Войти с Яндекс ID', logo: 'Я' },
  { id: 'vk', label: 'Войти с VK ID', logo: 'VK' },
];

export interface OAuth {
  pending: Provider | null;
  error: string | null;
}

export const OAuthStore = defineStore<OAuth>(() => ({ pending: null, error: null }));

export const VERIFIER_KEY = 'zeyo.oauthVerifier';

export async function startSignIn(provider: Provider): Promise<void> {
  OAuthStore.setState({ pending: provider, error: null });
  try {
    const verifier = makeVerifier();
    const challenge = await challengeFor(verifier);
    const body: Record<string, string> = { app_challenge: challenge };
    const returnUrl = platform().signIn.returnUrl();
    if (returnUrl !== null) body.return_url = returnUrl;
    const answer = await apiRequest<{ url?: unknown }>(
      'POST',
      `auth/oauth/${encodeURIComponent(provider)}/start`,
      body,
    );
    const url = typeof answer?.url === 'string' ? answer.url : '';
    if (!/^https?:\/\//i.test(url)) throw new Error(GENERIC_FAILURE);
    writeLocal(VERIFIER_KEY, verifier);
    // Inside the shell the provider opens in the system browser and this page waits for the link back.
    if (platform().signIn.open(url)) OAuthStore.setState({ pending: null });
  } catch (e) {
    OAuthStore.setState({ pending: null, error: errorText(e) });
  }
}

/** Redeems a returning ticket; a link without a stored verifier (already used, or stale) does nothing. */
export async function redeemSignIn(query: URLSearchParams | string): Promise<void> {
  const params = typeof query === 'string' ? new URLSearchParams(query) : query;
  const ticket = params.get('ticket');
  const error = params.get('error');
  const verifier = readLocal(VERIFIER_KEY);
  if (!ticket || !verifier) {
    if (error && error !== 'cancelled') OAuthStore.setState({ error });
    return;
  }
  removeLocal(VERIFIER_KEY);
  OAuthStore.setState({ error: null });
  try {
    const auth = parseAuthResponse(
      await apiRequest('POST', 'auth/oauth/redeem', {
        ticket,
        app_verifier: verifier,
        dissemination_consent: true,
      }),
    );
    if (!auth) throw new Error(GENERIC_FAILURE);
    await waitRestored();
    const failure = await SessionStore.getState().adopt(auth);
    if (failure) OAuthStore.setState({ error: failure });
  } catch (e) {
    OAuthStore.setState({ error: errorText(e) });
  }
}

/** A link of the application's own scheme for the host `auth`. */
export function isAuthLink(address: string): boolean {
  return /^zeyo:\/\/auth(?:[/?]|$)/i.test(address);
}

/** Query of an auth link (`zeyo://auth?ticket=…`). */
export function authLinkQuery(address: string): URLSearchParams {
  const q = address.indexOf('?');
  return new URLSearchParams(q >= 0 ? address.slice(q + 1) : '');
}

/**
 * In a browser, the provider sends the user back to this page with `ticket` or `error` in the address:
 * take both out of the address bar (no new history entry) and redeem.
 */
export function finishBrowserReturn(): Promise<void> {
  if (platform().signIn.returnUrl() === null) return Promise.resolve();
  const url = new URL(window.location.href);
  if (!url.searchParams.has('ticket') && !url.searchParams.has('error')) return Promise.resolve();
  const params = new URLSearchParams(url.search);
  url.searchParams.delete('ticket');
  url.searchParams.delete('error');
  window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
  return redeemSignIn(params);
}
