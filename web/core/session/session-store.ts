// The signed-in session: restored from the secret store at start, adopted after sign-in, dropped on
// sign-out or when the service stops accepting the token.
import { createGeneration } from '../../kit/generation';
import { defineStore } from '../../kit/store';
import { apiRequest, errorText, setAccessToken, setBanHook, setUnauthorizedHook } from '../api';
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
  restore(): Promise<void>;
  /** Null on success, else the sentence to show. */
  adopt(auth: AuthResponse): Promise<string | null>;
  completeProfile(user: User): Promise<string | null>;
  setUser(user: User): void;
  logout(): Promise<void>;
}

export const TOKEN_KEY = 'auth_token';

// Any sign-in or sign-out makes answers started for the previous session stale.
const sessionGen = createGeneration();
let restoring: Promise<void> | null = null;

export const SessionStore = defineStore<Session>((set, get) => ({
  state: 'loading',
  user: null,
  token: null,
  ban: null,

  restore() {
    restoring ??= (async () => {
      const gen = sessionGen.current();
      let token: string | null = null;
      try {
        token = await SecureStore.get(TOKEN_KEY);
      } catch (e) {
        console.warn('secure store read failed', e);
      }
      if (!token) {
        set({ state: 'unauthorized', user: null, token: null });
        return;
      }
      setAccessToken(token);
      set({ state: 'authorized', token, user: readCachedUser() ?? placeholderUser });
      try {
        const user = parseUser(await apiRequest('GET', 'auth/me'));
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
    try {
      await SecureStore.set(TOKEN_KEY, auth.access_token);
    } catch (e) {
      return errorText(e);
    }
    setAccessToken(auth.access_token);
    writeCachedUser(auth.user);
    set({
      state: auth.user.profile_completed ? 'authorized' : 'incomplete',
      user: auth.user,
      token: auth.access_token,
    });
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
    setAccessToken(null);
    writeCachedUser(null);
    set({ state: 'unauthorized', user: null, token: null, ban: null });
    try {
      await SecureStore.delete(TOKEN_KEY);
    } catch (e) {
      console.warn('secure store delete failed', e);
    }
  },
}));

setUnauthorizedHook(() => void SessionStore.getState().logout());
setBanHook((until) => SessionStore.setState({ ban: { until } }));

/** Resolves once the start-up restore has decided the state. */
export function waitRestored(): Promise<void> {
  if (SessionStore.getState().state !== 'loading') return Promise.resolve();
  return new Promise((resolve) => {
    const unsubscribe = SessionStore.subscribe((s) => {
      if (s.state === 'loading') return;
      unsubscribe();
      resolve();
    });
  });
}

/** Test support: a fresh page. */
export function resetSessionForTests(): void {
  restoring = null;
  sessionGen.next();
  setAccessToken(null);
  SessionStore.setState({ state: 'loading', user: null, token: null, ban: null });
}
