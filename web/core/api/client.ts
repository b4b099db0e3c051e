// The one door to the service's REST API: headers, time-out, retries of reads, connectivity bookkeeping
// and the sign-out and ban hooks.
import type { Store } from '../../kit/store';
import { apiBase } from '../config';
import { ApiError, NetworkError, hasCyrillic } from './errors';
import { ConnectivityStore, REQUEST_TIMEOUT_MS, browserOffline, type Connectivity } from './connectivity';

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface RequestOptions {
  /**
   * The route fronts a server of its own (the voice server): its 502/503/504 says that server is away
   * while the service itself answered, so it marks the service alive and is not tried again.
   */
  ownBackend?: boolean;
}

const GET_RETRY_WAITS_MS = [400, 1500];
const UNAVAILABLE = new Set([502, 503, 504]);

export interface ApiClient {
  /**
   * Calls the service at `path` (relative to the API base, query included, parts already encoded).
   * Resolves to the parsed answer (undefined for 204); rejects with ApiError or NetworkError.
   */
  request<T = unknown>(method: Method, path: string, body?: unknown, options?: RequestOptions): Promise<T>;
  /** A binary GET with only the token; any failure gives null. Takes no part in connectivity. */
  fetchBlob(path: string): Promise<Blob | null>;
  setAccessToken(token: string | null): void;
  getAccessToken(): string | null;
  setUnauthorizedHook(hook: (() => void) | null): void;
  setBanHook(hook: ((until: string | null) => void) | null): void;
}

export interface ApiClientDeps {
  connectivity: Store<Connectivity>;
  /** The API base address, ending in a slash. */
  base: () => string;
}

async function withTimeout(url: string, init: RequestInit): Promise<Response> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), REQUEST_TIMEOUT_MS);
  try {
    return await fetch(url, { ...init, signal: abort.signal });
  } finally {
    clearTimeout(timer);
  }
}

async function readJson(res: Response): Promise<unknown> {
  try {
    return await res.json();
  } catch {
    return null;
  }
}

function russianDetail(body: unknown): string | null {
  const detail = (body as { detail?: unknown } | null)?.detail;
  if (typeof detail !== 'string') return null;
  const trimmed = detail.trim();
  return trimmed && hasCyrillic(trimmed) ? trimmed : null;
}

function retryable(error: unknown): boolean {
  return error instanceof NetworkError || (error instanceof ApiError && UNAVAILABLE.has(error.status));
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function createApiClient({ connectivity, base }: ApiClientDeps): ApiClient {
  let accessToken: string | null = null;
  let unauthorizedHook: (() => void) | null = null;
  let banHook: ((until: string | null) => void) | null = null;
  const net = () => connectivity.getState();

  async function sendOnce(
    method: Method,
    path: string,
    body: unknown,
    hasBody: boolean,
    ownBackend: boolean,
  ): Promise<unknown> {
    if (browserOffline()) {
      net().countFailure();
      throw new NetworkError('offline');
    }
    const headers: Record<string, string> = { Accept: 'application/json' };
    if (hasBody) headers['Content-Type'] = 'application/json';
    const sentToken = accessToken;
    if (sentToken) headers.Authorization = `Bearer ${sentToken}`;

    let res: Response;
    try {
      res = await withTimeout(base() + path, {
        method,
        headers,
        body: hasBody ? JSON.stringify(body) : undefined,
      });
    } catch {
      net().countFailure();
      throw new NetworkError('network');
    }

    if (res.status < 200 || res.status > 299) {
      if (UNAVAILABLE.has(res.status) && !ownBackend) net().countFailure();
      else net().markAlive();
      const errBody = await readJson(res);
      // A token replaced while the request travelled belongs to another session: leave that one alone.
      const stillCurrent = sentToken !== null && sentToken === accessToken;
      if (res.status === 401 && stillCurrent) unauthorizedHook?.();
      if (res.status === 403 && stillCurrent) {
        const detail = (errBody as { detail?: unknown } | null)?.detail;
        if (
          detail &&
          typeof detail === 'object' &&
          (detail as { code?: unknown }).code === 'account_banned'
        ) {
          const until = (detail as { banned_until?: unknown }).banned_until;
          banHook?.(typeof until === 'string' ? until : null);
        }
      }
      throw new ApiError(res.status, russianDetail(errBody));
    }

    net().markSuccess();
    if (res.status === 204) return undefined;
    return res.json();
  }

  return {
    async request<T = unknown>(
      method: Method,
      path: string,
      body?: unknown,
      { ownBackend = false }: RequestOptions = {},
    ): Promise<T> {
      const waits = method === 'GET' ? GET_RETRY_WAITS_MS : [];
      const hasBody = body !== undefined;
      for (let i = 0; ; i++) {
        try {
          return (await sendOnce(method, path, body, hasBody, ownBackend)) as T;
        } catch (error) {
          const answered = ownBackend && error instanceof ApiError;
          if (answered || !retryable(error) || i >= waits.length || browserOffline()) throw error;
          await sleep(waits[i]);
        }
      }
    },

    async fetchBlob(path) {
      try {
        const headers: Record<string, string> = {};
        if (accessToken) headers.Authorization = `Bearer ${accessToken}`;
        const res = await withTimeout(base() + path, { headers });
        if (!res.ok) return null;
        return await res.blob();
      } catch {
        return null;
      }
    },

    setAccessToken: (token) => void (accessToken = token),
    getAccessToken: () => accessToken,
    setUnauthorizedHook: (hook) => void (unauthorizedHook = hook),
    setBanHook: (hook) => void (banHook = hook),
  };
}

/** The page's one client. */
export const api = createApiClient({ connectivity: ConnectivityStore, base: apiBase });

export const apiRequest = <T = unknown>(
  method: Method,
  path: string,
  body?: unknown,
  options?: RequestOptions,
): Promise<T> => api.request<T>(method, path, body, options);
export const { fetchBlob, setAccessToken, getAccessToken, setUnauthorizedHook, setBanHook } = api;
