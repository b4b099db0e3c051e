import { createHash, randomBytes } from 'node:crypto';

// Sign-in and test switches for suites that drive a running stand-in from outside. Only Node's own
// modules and fetch, so the interface's tests, the browser tests and the benchmarks can share them.

export interface Session {
  access_token: string;
  user: { id: string; name: string | null } & Record<string, unknown>;
}

export function pkcePair(): { verifier: string; challenge: string } {
  const verifier = randomBytes(48).toString('base64url');
  return { verifier, challenge: createHash('sha256').update(verifier).digest('base64url') };
}

async function postJson(origin: string, path: string, body: unknown): Promise<Record<string, unknown>> {
  const res = await fetch(`${origin}/zeyo-api/${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${path}: ${res.status} ${text}`);
  return JSON.parse(text) as Record<string, unknown>;
}

/** The whole desktop sign-in (start, the identity page's button, redeem) as one account. */
export async function signInAs(origin: string, userId: string): Promise<Session> {
  const { verifier, challenge } = pkcePair();
  const start = await postJson(origin, 'auth/oauth/yandex/start', { app_challenge: challenge });
  const flow = new URL(String(start.url)).searchParams.get('flow') ?? '';
  const page = await fetch(`${origin}/zeyo-auth/local/choose`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ flow, user_id: userId }).toString(),
  });
  const m = /href="zeyo:\/\/auth\?ticket=([^"&]+)"/.exec(await page.text());
  if (!m) throw new Error(`the identity page gave no ticket for ${userId} (${page.status})`);
  const body = { ticket: decodeURIComponent(m[1]), app_verifier: verifier, dissemination_consent: true };
  return (await postJson(origin, 'auth/oauth/redeem', body)) as unknown as Session;
}

/** Calls a test switch (`route` as in "faults" or "rooms"); answers the status and the JSON, if any. */
export async function testRoute(
  svc: { origin: string; secret: string },
  method: 'POST' | 'PUT' | 'DELETE',
  route: string,
  body?: unknown,
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
): Promise<{ status: number; json: any }> {
  const headers: Record<string, string> = { 'x-zeyo-test-secret': svc.secret };
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(`${svc.origin}/zeyo-api/__test/${route}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  let json: unknown = undefined;
  try {
    json = JSON.parse(text);
  } catch {
    // an empty 204, or not JSON
  }
  return { status: res.status, json };
}
