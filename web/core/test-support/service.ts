import { vi } from 'vitest';
import { createApiClient, createConnectivityStore } from '../api';
import { apiBase } from '../config';
import { createOAuth } from '../session/oauth';
import { SecureStore } from '../session/secure-store';
import { createSessionStore } from '../session/session-store';
import type { User } from '../session/user';
import { platform } from '../platform';

/** The signed-in user of the interface tests; each test changes only what it is about. */
export const testUser = (over: Partial<User> = {}): User => ({
  id: 'u1',
  name: 'Аня',
  username: 'anya',
  avatar_url: null,
  email: 'anya@example.org',
  profile_completed: true,
  dissemination_consent: true,
  ...over,
});

/** A status and JSON body, a ready answer, or a failed connection. */
export type Reply = [status: number, body: unknown] | Response | 'fail';

export interface ServiceCall {
  /** "METHOD path" with the path relative to the API base, e.g. "POST auth/oauth/redeem". */
  key: string;
  body: unknown;
  auth: string | undefined;
}

/**
 * The service as fetch sees it: answers by "METHOD path" from a table (a missing entry fails to
 * connect) or from a function, and records every call.
 */
export function stubService(answer: Record<string, Reply> | ((key: string) => Reply | Promise<Reply>)) {
  const calls: ServiceCall[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const key = `${init.method ?? 'GET'} ${url.replace(/^.*\/zeyo-api\//, '')}`;
    const headers = (init.headers ?? {}) as Record<string, string>;
    calls.push({
      key,
      body: init.body ? JSON.parse(String(init.body)) : undefined,
      auth: headers.Authorization,
    });
    const reply = typeof answer === 'function' ? await answer(key) : (answer[key] ?? 'fail');
    if (reply === 'fail') throw new TypeError('Failed to fetch');
    if (reply instanceof Response) return reply;
    return new Response(JSON.stringify(reply[1]), { status: reply[0] });
  });
  return calls;
}

/** A fresh page's account stores over their own client: connection state, session and sign-in. */
export function freshAccount() {
  const connectivity = createConnectivityStore({ healthAddress: () => `${apiBase()}health` });
  const api = createApiClient({ connectivity, base: apiBase });
  const session = createSessionStore({ api, secrets: SecureStore });
  const oauth = createOAuth({ api, session, signIn: () => platform().signIn });
  return { connectivity, api, session, oauth };
}
