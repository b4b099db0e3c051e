// Signing in through an external identity provider with a proof key, and redeeming the ticket it returns.
import { readLocal, removeLocal, writeLocal } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';
import { GENERIC_FAILURE, api, errorText, type ApiClient } from '../api';
import { platform, type SignInDoor } from '../platform';
import { challengeFor, makeVerifier } from './pkce';
import { SessionStore, waitRestored, type Session } from './session-store';
import { parseAuthResponse } from './user';

export type Provider = 'yandex' | 'vk';

export const providers: readonly { id: Provider; label: string; logo: string }[] = [
  { id: 'yandex', label: 'Войти с Яндекс ID', logo: 'Я' },
  { id: 'vk', label: 'Войти с VK ID', logo: 'VK' },
];

export interface OAuthState {
  pending: Provider | null;
  error: string | null;
}

export interface OAuth {
  /** What the sign-in screen shows: the provider being opened and the last failure. */
  store: Store<OAuthState>;
  startSignIn(provider: Provider): Promise<void>;
  /** Redeems a returning ticket; a link without a stored verifier (already used, or stale) does nothing. */
  redeemSignIn(query: URLSearchParams | string): Promise<void>;
  /**
   * Where the provider sends the user back to this page (a browser), `ticket` or `error` are in the
   * address: take both out of the address bar (no new history entry) and redeem.
   */
  finishBrowserReturn(): Promise<void>;
}

export const VERIFIER_KEY = 'zeyo.oauthVerifier';

export interface OAuthDeps {
  api: Pick<ApiClient, 'request'>;
  session: Store<Session>;
  signIn: () => SignInDoor;
}

export function createOAuth({ api, session, signIn }: OAuthDeps): OAuth {
  const store = defineStore<OAuthState>(() => ({ pending: null, error: null }));
  const set = store.setState;
  const oauth: OAuth = {
    store,

    async startSignIn(provider) {
      set({ pending: provider, error: null });
      try {
        const verifier = makeVerifier();
        const challenge = await challengeFor(verifier);
        const body: Record<string, string> = { app_challenge: challenge };
        const returnUrl = signIn().returnUrl();
        if (returnUrl !== null) body.return_url = returnUrl;
        const answer = await api.request<{ url?: unknown }>(
          'POST',
          `auth/oauth/${encodeURIComponent(provider)}/start`,
          body,
        );
        const url = typeof answer?.url === 'string' ? answer.url : '';
        if (!/^https?:\/\//i.test(url)) throw new Error(GENERIC_FAILURE);
        writeLocal(VERIFIER_KEY, verifier);
        // Inside the shell the provider opens in the system browser and this page waits for the link back.
        if (signIn().open(url)) set({ pending: null });
      } catch (e) {
        set({ pending: null, error: errorText(e) });
      }
    },

    async redeemSignIn(query) {
      const params = typeof query === 'string' ? new URLSearchParams(query) : query;
      const ticket = params.get('ticket');
      const error = params.get('error');
      const verifier = readLocal(VERIFIER_KEY);
      if (!ticket || !verifier) {
        if (error && error !== 'cancelled') set({ error });
        return;
      }
      removeLocal(VERIFIER_KEY);
      set({ error: null });
      try {
        const auth = parseAuthResponse(
          await api.request('POST', 'auth/oauth/redeem', {
            ticket,
            app_verifier: verifier,
            dissemination_consent: true,
          }),
        );
        if (!auth) throw new Error(GENERIC_FAILURE);
        await waitRestored(session);
        const failure = await session.getState().adopt(auth);
        if (failure) set({ error: failure });
      } catch (e) {
        set({ error: errorText(e) });
      }
    },

    finishBrowserReturn() {
      if (signIn().returnUrl() === null) return Promise.resolve();
      const url = new URL(window.location.href);
      if (!url.searchParams.has('ticket') && !url.searchParams.has('error')) return Promise.resolve();
      const params = new URLSearchParams(url.search);
      url.searchParams.delete('ticket');
      url.searchParams.delete('error');
      window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
      return oauth.redeemSignIn(params);
    },
  };
  return oauth;
}

const appOAuth = createOAuth({ api, session: SessionStore, signIn: () => platform().signIn });

export const OAuthStore = appOAuth.store;
export const { startSignIn, redeemSignIn, finishBrowserReturn } = appOAuth;

/** A link of the application's own scheme for the host `auth`. */
export function isAuthLink(address: string): boolean {
  return /^zeyo:\/\/auth(?:[/?]|$)/i.test(address);
}

/** Query of an auth link (`zeyo://auth?ticket=…`). */
export function authLinkQuery(address: string): URLSearchParams {
  const q = address.indexOf('?');
  return new URLSearchParams(q >= 0 ? address.slice(q + 1) : '');
}
