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

/**
 * A status and JSON body, a bare status (its body `{ ok: status }`), a ready answer, a failed
 * connection, or no answer until the request is aborted.
 */
export type Reply =
  [status: number, body: unknown] | { status: number; body?: unknown } | number | Response | 'fail' | 'hang';

export interface ServiceCall {
  /** "METHOD path" with the path relative to the API base, e.g. "POST auth/oauth/redeem". */
  key: string;
  body: unknown;
  auth: string | undefined;
  url: string;
  init: RequestInit;
}

function respond(reply: Reply, init: RequestInit): Promise<Response> | Response {
  if (reply === 'fail') throw new TypeError('Failed to fetch');
  if (reply === 'hang') {
    return new Promise<Response>((_, reject) =>
      init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
    );
  }
  if (reply instanceof Response) return reply;
  const [status, body] =
    typeof reply === 'number'
      ? [reply, { ok: reply }]
      : Array.isArray(reply)
        ? reply
        : [reply.status, reply.body];
  return new Response(status === 204 ? null : JSON.stringify(body ?? null), { status });
}

/**
 * The service as fetch sees it: answers by "METHOD path" from a table (a missing entry fails to
 * connect) or from a function, and records every call.
 */
export function stubService(
  answer: Record<string, Reply> | ((key: string, call: ServiceCall) => Reply | Promise<Reply>),
): ServiceCall[] {
  const calls: ServiceCall[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const key = `${init.method ?? 'GET'} ${url.replace(/^.*\/zeyo-api\//, '')}`;
      const headers = (init.headers ?? {}) as Record<string, string>;
      const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
      const call: ServiceCall = { key, body, auth: headers.Authorization, url, init };
      calls.push(call);
      const reply = typeof answer === 'function' ? await answer(key, call) : (answer[key] ?? 'fail');
      return respond(reply, init);
    }),
  );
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
