import type { IncomingHttpHeaders } from 'node:http';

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

export function sameOrigin(origin: string, headers: IncomingHttpHeaders): boolean {
  return typeof headers.host === 'string' && origin === `http://${headers.host}`;
}
