import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApiClient, type ApiClient } from './client';
import { createConnectivityStore } from './connectivity';
import { ApiError, NetworkError, errorText } from './errors';
import { stubService, type Reply } from '../test-support/service';

const unexpected = (): never => {
  throw new Error('expected a failure');
};
const asError = (e: unknown) => e as ApiError;

const BASE = 'http://127.0.0.1:8787/zeyo-api/';

// A fresh page for every test: its own connection state and its own client.
let ConnectivityStore = createConnectivityStore({ healthAddress: () => `${BASE}health` });
let client: ApiClient;
const apiRequest: ApiClient['request'] = (method, path, body) => client.request(method, path, body);
const fetchBlob = (path: string) => client.fetchBlob(path);
const setAccessToken = (token: string | null) => client.setAccessToken(token);
const failureCount = () => ConnectivityStore.getState().failureCount();
const onConnectivityRestored = (listener: () => void) => ConnectivityStore.getState().onRestored(listener);
const startConnectivityWatch = (address: string) => ConnectivityStore.getState().startWatch(address);

/** A fetch that answers from a script, one entry per call, and records what was sent. */
function scriptFetch(...answers: Reply[]) {
  const calls = stubService(() => answers.shift() ?? 200);
  return { fn: vi.mocked(fetch), calls };
}

let online = true;
beforeEach(() => {
  online = true;
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => online });
  vi.useFakeTimers();
  ConnectivityStore = createConnectivityStore({ healthAddress: () => `${BASE}health` });
  client = createApiClient({ connectivity: ConnectivityStore, base: () => BASE });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('apiRequest', () => {
  it('retries a GET through two 503s and answers after 400 + 1500 ms, passing through serverDown', async () => {
    const { fn } = scriptFetch(503, 503, { status: 200, body: { rooms: [] } });
    const restored = vi.fn();
    onConnectivityRestored(restored);
    const states: string[] = [];
    ConnectivityStore.subscribe((s) => states.push(s.state));
    let result: unknown;
    void apiRequest('GET', 'rooms').then((r) => (result = r));

    await vi.advanceTimersByTimeAsync(1899);
    expect(result).toBeUndefined();
    expect(ConnectivityStore.getState().state).toBe('serverDown');
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toEqual({ rooms: [] });
    expect(fn).toHaveBeenCalledTimes(3);
    expect(states).toEqual(['serverDown', 'online']);
    expect(ConnectivityStore.getState().restoredAt).toBeGreaterThan(0);
    expect(restored).toHaveBeenCalledTimes(1);
    expect(failureCount()).toBe(0);
  });

  it('a route in front of a server of its own: its 503 is that server away, not the service', async () => {
    const { fn } = scriptFetch(503, 503, 503);
    const err = await client
      .request('GET', 'rooms/R1/voice-token', undefined, { ownBackend: true })
      .then(unexpected, asError);
    expect(err).toBeInstanceOf(ApiError);
    expect(err.status).toBe(503);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(ConnectivityStore.getState().state).toBe('online');
    expect(failureCount()).toBe(0);
    // No answer at all still says the service cannot be reached.
    scriptFetch('fail', 'fail', 'fail');
    const lost = client.request('GET', 'rooms/R1/voice-token', undefined, { ownBackend: true });
    const caught = lost.catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await caught).toBeInstanceOf(NetworkError);
    expect(ConnectivityStore.getState().state).toBe('serverDown');
  });

  it('tries a POST once: 503 fails at once with the fixed sentence', async () => {
    const { fn } = scriptFetch(503, 200);
    const err = await apiRequest('POST', 'rooms', { name: 'x' }).then(unexpected, asError);
    expect(err).toBeInstanceOf(ApiError);
    expect(err.status).toBe(503);
    expect(errorText(err)).toBe('Сервер сейчас недоступен. Попробуй чуть позже.');
    expect(fn).toHaveBeenCalledTimes(1);
    expect(ConnectivityStore.getState().state).toBe('online');
  });

  // A change sent twice may happen twice: only reads are tried again. The clock runs well past every
  // retry wait before counting, so a retry would show as a second call rather than as a hang.
  it.each([
    ['POST', 503, ApiError],
    ['PUT', 502, ApiError],
    ['PATCH', 'fail', NetworkError],
    ['DELETE', 504, ApiError],
  ] as const)('never sends a %s again after a %s', async (method, failure, kind) => {
    const { fn } = scriptFetch(failure, 200, 200);
    let outcome: unknown = 'pending';
    void apiRequest(method, 'rooms/ABC/messages', { text: 'x' }).then(
      (r) => (outcome = r),
      (e) => (outcome = e),
    );
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(outcome).toBeInstanceOf(kind);
  });

  it.each([
    ['503 every time', [503, 503, 503], ApiError, 'Сервер сейчас недоступен. Попробуй чуть позже.'],
    ['no answer every time', ['fail', 'fail', 'fail'], NetworkError, null],
  ] as const)('a GET gives up after two retries: %s', async (_n, answers, kind, sentence) => {
    const { fn } = scriptFetch(...answers, 200);
    let outcome: unknown = 'pending';
    void apiRequest('GET', 'rooms').then(
      (r) => (outcome = r),
      (e) => (outcome = e),
    );
    await vi.advanceTimersByTimeAsync(1899);
    expect(outcome).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(fn).toHaveBeenCalledTimes(3);
    expect(outcome).toBeInstanceOf(kind);
    if (sentence) expect(errorText(outcome)).toBe(sentence);
    else expect((outcome as NetworkError).message).toBe('network');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fn).toHaveBeenCalledTimes(3);
  });

  it('while the browser is offline fails without a call and says so', async () => {
    const { fn } = scriptFetch(200);
    online = false;
    const err = await apiRequest('GET', 'rooms').then(unexpected, asError);
    expect(err).toBeInstanceOf(NetworkError);
    expect(err.message).toBe('offline');
    expect(fn).not.toHaveBeenCalled();
    expect(ConnectivityStore.getState().state).toBe('offline');
  });

  it('does not retry a 4xx; it marks the service alive without resetting the failure count', async () => {
    const { fn } = scriptFetch('fail', 'fail', 404);
    await apiRequest('POST', 'x').catch(() => {});
    await apiRequest('PUT', 'x').catch(() => {});
    expect(ConnectivityStore.getState().state).toBe('serverDown');
    const notFound = await apiRequest('GET', 'y').then(unexpected, asError);
    expect(notFound.status).toBe(404);
    expect(fn).toHaveBeenCalledTimes(3);
    expect(ConnectivityStore.getState().state).toBe('online');
    expect(failureCount()).toBe(2);
  });

  it('gives up after the 20 s time-out with a network error', async () => {
    scriptFetch('hang');
    const p = apiRequest('DELETE', 'auth/me').then(unexpected, asError);
    await vi.advanceTimersByTimeAsync(20_000);
    const err = await p;
    expect(err).toBeInstanceOf(NetworkError);
    expect(err.message).toBe('network');
  });

  it.each([
    ['Russian detail, trimmed', 409, { detail: '  Такой тег уже занят.  ' }, 'Такой тег уже занят.'],
    ['English detail replaced', 404, { detail: 'Room not found' }, 'Не нашлось — возможно, это уже удалили.'],
    ['blank detail', 400, { detail: '   ' }, 'Что-то пошло не так. Попробуй ещё раз.'],
    ['object detail', 403, { detail: { code: 'x' } }, 'Нет доступа.'],
    ['unreadable body', 429, 'not json', 'Слишком много запросов. Подожди немного и попробуй снова.'],
  ])('%s', async (_name, status, body, text) => {
    stubService(() => (typeof body === 'string' ? new Response(body, { status }) : [status, body]));
    const err = await apiRequest('PATCH', 'users/me', {}).then(unexpected, asError);
    expect(errorText(err)).toBe(text);
  });

  it('sends the headers and body, and answers nothing for 204', async () => {
    const { calls } = scriptFetch(200, 204);
    setAccessToken('tok-1');
    await apiRequest('POST', 'auth/me/dissemination-consent', { a: 1 });
    expect(calls[0].url).toBe(`${BASE}auth/me/dissemination-consent`);
    expect(calls[0].init.headers).toEqual({
      Accept: 'application/json',
      'Content-Type': 'application/json',
      Authorization: 'Bearer tok-1',
    });
    expect(calls[0].init.body).toBe('{"a":1}');
    setAccessToken(null);
    expect(await apiRequest('DELETE', 'x')).toBeUndefined();
    expect(calls[1].init.headers).toEqual({ Accept: 'application/json' });
    expect(calls[1].init.body).toBeUndefined();
  });

  it('signs out on a 401 only when the token sent is still the current one', async () => {
    const hook = vi.fn();
    client.setUnauthorizedHook(hook);
    let release!: () => void;
    vi.stubGlobal(
      'fetch',
      () =>
        new Promise<Response>((resolve) => (release = () => resolve(new Response('{}', { status: 401 })))),
    );
    setAccessToken('old');
    const stale = apiRequest('GET', 'auth/me').then(unexpected, asError);
    setAccessToken('new');
    release();
    expect((await stale).status).toBe(401);
    expect(hook).not.toHaveBeenCalled();

    const current = apiRequest('GET', 'auth/me').then(unexpected, asError);
    release();
    await current;
    expect(hook).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ code: 'account_banned', banned_until: '2027-01-02T10:00:00Z' }, '2027-01-02T10:00:00Z'],
    [{ code: 'account_banned', banned_until: null }, null],
    [{ code: 'account_banned' }, null],
  ])('reports a ban %j', async (detail, until) => {
    const hook = vi.fn();
    client.setBanHook(hook);
    setAccessToken('t');
    scriptFetch({ status: 403, body: { detail } });
    const err = await apiRequest('GET', 'rooms').then(unexpected, asError);
    expect(err.status).toBe(403);
    expect(hook).toHaveBeenCalledWith(until);
  });
});

describe('connectivity watch', () => {
  it('probes every 15 s while the service is down and comes back on the first healthy answer', async () => {
    const stop = startConnectivityWatch(`${BASE}health`);
    const { calls } = scriptFetch('fail', 'fail', 'fail', 503, 503, 200);
    const p = apiRequest('POST', 'a').catch(() => {});
    await p;
    await apiRequest('POST', 'a').catch(() => {});
    expect(ConnectivityStore.getState().state).toBe('serverDown');

    await vi.advanceTimersByTimeAsync(15_000); // fail
    await vi.advanceTimersByTimeAsync(15_000); // 503
    await vi.advanceTimersByTimeAsync(15_000); // 503
    expect(ConnectivityStore.getState().state).toBe('serverDown');
    await vi.advanceTimersByTimeAsync(15_000); // 200
    expect(ConnectivityStore.getState().state).toBe('online');
    expect(calls.slice(2).map((c) => [c.url, c.init.cache])).toEqual(
      Array(4).fill([`${BASE}health`, 'no-store']),
    );
    await vi.advanceTimersByTimeAsync(60_000);
    expect(calls).toHaveLength(6);
    stop();
  });

  it('follows the browser: offline at once, online resets the count and probes', async () => {
    const stop = startConnectivityWatch(`${BASE}health`);
    const { calls } = scriptFetch('fail', 200);
    await apiRequest('POST', 'a').catch(() => {});
    expect(failureCount()).toBe(1);
    online = false;
    window.dispatchEvent(new Event('offline'));
    expect(ConnectivityStore.getState().state).toBe('offline');
    const restored = vi.fn();
    onConnectivityRestored(restored);
    online = true;
    window.dispatchEvent(new Event('online'));
    expect(ConnectivityStore.getState().state).toBe('online');
    expect(restored).toHaveBeenCalledTimes(1);
    expect(failureCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls[1].url).toBe(`${BASE}health`);
    stop();
  });
});

describe('fetchBlob', () => {
  it.each([
    [200, 'blob'],
    [404, null],
    ['fail', null],
  ] as const)('%s → %s', async (answer, expected) => {
    scriptFetch(answer);
    const blob = await fetchBlob('rooms/AB/card.png');
    expect(blob === null ? null : 'blob').toBe(expected);
    expect(ConnectivityStore.getState().state).toBe('online');
    expect(failureCount()).toBe(0);
  });
});
