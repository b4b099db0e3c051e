// The signed-in session: restored from the secret store at start, adopted after sign-in, dropped on
// sign-out or when the service stops accepting the token.
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { api, type ApiClient } from '../api';
import type { Secrets } from '../platform';
import { SecureStore } from './secure-store';
import {
  parseUser,
  placeholderUser,
  readCachedUser,
  writeCachedUser,
  type AuthResponse,
  type User,
} from './user';

export type SessionState = 'loading' | 'unauthorized' | 'incomplete' | 'authorized';

export interface Ban {
  /** ISO time, or null for a ban without an end. */
  until: string | null;
}

export interface Session {
  state: SessionState;
  user: User | null;
  token: string | null;
  ban: Ban | null;
  /** Set when the token could not go into the secret store: the session lasts only for this run. */
  unsaved: string | null;
  restore(): Promise<void>;
  /** Null on success, else the sentence to show. */
  adopt(auth: AuthResponse): Promise<string | null>;
  completeProfile(user: User): Promise<string | null>;
  /** Stores the held token again after a failed store; null on success, else the sentence to show. */
  retrySave(): Promise<string | null>;
  setUser(user: User): void;
  logout(): Promise<void>;
}

export const TOKEN_KEY = 'auth_token';

export interface SessionDeps {
  api: Pick<ApiClient, 'request' | 'setAccessToken' | 'setUnauthorizedHook' | 'setBanHook'>;
  secrets: Secrets;
}

/** The session over one API client: it hands the client its token and answers the client's sign-out
 * and ban hooks. */
export function createSessionStore({ api, secrets }: SessionDeps): Store<Session> {
  // Any sign-in or sign-out makes answers started for the previous session stale.
  const sessionGen = createGeneration();
  let restoring: Promise<void> | null = null;

  const store = defineStore<Session>((set, get) => ({
    state: 'loading',
    user: null,
    token: null,
    ban: null,
    unsaved: null,

    restore() {
      restoring ??= (async () => {
        const gen = sessionGen.current();
        let token: string | null = null;
        try {
          token = await secrets.get(TOKEN_KEY);
        } catch (e) {
          console.warn('secure store read failed', e);
        }
        if (!token) {
          set({ state: 'unauthorized', user: null, token: null });
          return;
        }
        api.setAccessToken(token);
        set({ state: 'authorized', token, user: readCachedUser() ?? placeholderUser });
        try {
          const user = parseUser(await api.request('GET', 'auth/me'));
          if (!user || !sessionGen.isCurrent(gen)) return;
          writeCachedUser(user);
          set(user.profile_completed ? { user } : { user, state: 'incomplete' });
        } catch {
          // Offline or the service is down: the cached session stays usable; a 401 signed out already.
        }
      })();
      return restoring;
    },

    async adopt(auth) {
      sessionGen.next();
      // The sign-in ticket is already spent: a keyring that refuses (a cancelled prompt, a locked store)
      // must not throw the session away with it.
      let unsaved: string | null = null;
      try {
        await secrets.set(TOKEN_KEY, auth.access_token);
      } catch (e) {
        console.warn('secure store write failed', e);
        unsaved = unsavedText(e);
      }
      api.setAccessToken(auth.access_token);
      writeCachedUser(auth.user);
      set({
        state: auth.user.profile_completed ? 'authorized' : 'incomplete',
        user: auth.user,
        token: auth.access_token,
        unsaved,
      });
      return null;
    },

    async retrySave() {
      const token = get().token;
      if (!token) return null;
      const gen = sessionGen.current();
      try {
        await secrets.set(TOKEN_KEY, token);
      } catch (e) {
        const text = unsavedText(e);
        if (sessionGen.isCurrent(gen)) set({ unsaved: text });
        return text;
      }
      if (sessionGen.isCurrent(gen)) set({ unsaved: null });
      return null;
    },

    async completeProfile(user) {
      const token = get().token;
      return token ? get().adopt({ access_token: token, user }) : null;
    },

    setUser(user) {
      writeCachedUser(user);
      set({ user });
    },

    async logout() {
      sessionGen.next();
      api.setAccessToken(null);
      writeCachedUser(null);
      set({ state: 'unauthorized', user: null, token: null, ban: null, unsaved: null });
      try {
        await secrets.delete(TOKEN_KEY);
      } catch (e) {
        console.warn('secure store delete failed', e);
      }
    },
  }));

  api.setUnauthorizedHook(() => void store.getState().logout());
  api.setBanHook((until) => store.setState({ ban: { until } }));
  return store;
}

/** Why the sign-in lasts only for this run; the shell's own reason (often English) follows when it has one. */
export const UNSAVED_TEXT =
  'Не удалось сохранить вход на этом компьютере: вы вошли до закрытия приложения, потом понадобится войти снова.';

function unsavedText(e: unknown): string {
  const reason = e instanceof Error ? e.message.trim() : '';
  return reason ? `${UNSAVED_TEXT} Причина: ${reason}` : UNSAVED_TEXT;
}

export const SessionStore = createSessionStore({ api, secrets: SecureStore });

/** Resolves once the start-up restore has decided the state. */
export function waitRestored(store: Store<Session> = SessionStore): Promise<void> {
  if (store.getState().state !== 'loading') return Promise.resolve();
  return new Promise((resolve) => {
    const unsubscribe = store.subscribe((s) => {
      if (s.state === 'loading') return;
      unsubscribe();
      resolve();
    });
  });
}
