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

/** A sign-in left to the system browser: the address to open by hand, and why the system could not
 * open it (null while nothing went wrong). */
export interface Handoff {
  url: string;
  failure: string | null;
}

export interface OAuthState {
  pending: Provider | null;
  error: string | null;
  handoff: Handoff | null;
}

export interface OAuth {
  /** What the sign-in screen shows: the provider being opened and the last failure. */
  store: Store<OAuthState>;
  startSignIn(provider: Provider): Promise<void>;
  /** Back from the "continue in the browser" card; a link that still comes back is redeemed. */
  leaveHandoff(): void;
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
  const store = defineStore<OAuthState>(() => ({ pending: null, error: null, handoff: null }));
  const set = store.setState;
  const oauth: OAuth = {
    store,

    async startSignIn(provider) {
      set({ pending: provider, error: null, handoff: null });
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
        // Inside the shell the provider opens in the system browser and this page waits for the link back,
        // showing the address in case no browser came up.
        const failed = (reason: string) => {
          const now = store.getState().handoff;
          if (now?.url === url) set({ handoff: { url, failure: reason || GENERIC_FAILURE } });
        };
        if (signIn().open(url, failed)) set({ pending: null, handoff: { url, failure: null } });
      } catch (e) {
        set({ pending: null, error: errorText(e) });
      }
    },

    leaveHandoff() {
      set({ handoff: null });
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
      set({ error: null, handoff: null });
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
export const { startSignIn, redeemSignIn, finishBrowserReturn, leaveHandoff } = appOAuth;

/** A link of the application's own scheme for the host `auth`. */
export function isAuthLink(address: string): boolean {
  return /^zeyo:\/\/auth(?:[/?]|$)/i.test(address);
}

/** Query of an auth link (`zeyo://auth?ticket=…`). */
export function authLinkQuery(address: string): URLSearchParams {
  const q = address.indexOf('?');
  return new URLSearchParams(q >= 0 ? address.slice(q + 1) : '');
}
