import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';

// Pure pieces of signing in: proof keys, tokens as stored, and where a browser may be sent back.

export const PROVIDERS = ['yandex', 'vk'] as const;
export type Provider = (typeof PROVIDERS)[number];
export const FLOW_TTL_MS = 15 * 60 * 1000;
export const TICKET_TTL_MS = 5 * 60 * 1000;
export const ACCESS_TOKEN_TTL_MS = 90 * 24 * 3600 * 1000;
export const IDENTITY_PAGE_PATH = '/zeyo-auth/local';

export const isProvider = (name: string): name is Provider => (PROVIDERS as readonly string[]).includes(name);

export const sha256Hex = (text: string): string => createHash('sha256').update(text).digest('hex');
export const randomToken = (bytes = 32): string => randomBytes(bytes).toString('base64url');

/** An S256 challenge: base64url of a SHA-256, 43 characters. */
export const challengeWellFormed = (challenge: string): boolean => /^[A-Za-z0-9_-]{43}$/.test(challenge);
export const verifierWellFormed = (verifier: string): boolean => /^[A-Za-z0-9._~-]{43,128}$/.test(verifier);

/** PKCE S256: base64url(SHA-256(verifier)) compared in constant time. */
export function verifierMatches(verifier: string, challenge: string): boolean {
  const computed = Buffer.from(createHash('sha256').update(verifier).digest('base64url'));
  const expected = Buffer.from(challenge);
  return computed.length === expected.length && timingSafeEqual(computed, expected);
}

export function bearerToken(header: string | undefined): string | null {
  const m = header ? /^Bearer +(\S+)\s*$/i.exec(header) : null;
  return m ? m[1] : null;
}

/** Where a browser sign-in may send the user back: our own pages and the known client origins. */
export function returnUrlAllowed(raw: string, ownOrigin: string, clientOrigins: string[]): boolean {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return false;
  }
  if (url.username || url.password) return false;
  return url.origin === ownOrigin || clientOrigins.includes(url.origin);
}
