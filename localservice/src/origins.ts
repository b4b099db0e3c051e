// Which hosts and origins may reach the service, for HTTP and socket upgrades alike.
import type { IncomingHttpHeaders } from 'node:http';
import path from 'node:path';

/** Origins allowed to call us from other sites, plus the same-origin case. */
export function originAllowed(
  origin: string | undefined,
  headers: IncomingHttpHeaders,
  allowed: string[],
): boolean {
  if (origin === undefined) return true; // not a browser: nothing to protect against
  if (allowed.includes(origin)) return true;
  return sameOrigin(origin, headers);
}

/** Only meaningful once the Host header has passed `hostAllowed`. */
export function sameOrigin(origin: string, headers: IncomingHttpHeaders): boolean {
  return typeof headers.host === 'string' && origin === `http://${headers.host}`;
}

export const WRONG_HOST = 'Сервис отвечает только по адресу 127.0.0.1 или localhost — откройте его так.';

/**
 * The names this service answers to: its configured host and the loopback names, with its port.
 * Any other name pointing here (a name rebound to 127.0.0.1) would otherwise count as same-origin.
 */
export function hostAllowed(host: string | undefined, ownOrigin: string, configuredHost: string): boolean {
  if (typeof host !== 'string') return false;
  const port = new URL(ownOrigin).port;
  const names = new Set(
    [configuredHost, 'localhost', '127.0.0.1', '[::1]'].map((n) => `${n}:${port}`.toLowerCase()),
  );
  return names.has(host.toLowerCase());
}

/** The request's path, percent-decoded and with dot segments resolved; null when it cannot be decoded. */
export function decodedPath(url: string): string | null {
  const raw = url.split('?')[0];
  let decoded: string;
  try {
    decoded = decodeURIComponent(raw);
  } catch {
    return null;
  }
  return path.posix.normalize(decoded.startsWith('/') ? decoded : `/${decoded}`);
}
