import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { getUser, type UserRow } from '../users/store.ts';

export const ACCESS_TOKEN_TTL_MS = 90 * 24 * 3600 * 1000;

export const sha256Hex = (text: string): string => createHash('sha256').update(text).digest('hex');
export const randomToken = (bytes = 32): string => randomBytes(bytes).toString('base64url');

/** PKCE S256: base64url(SHA-256(verifier)) compared in constant time. */
export function verifierMatches(verifier: string, challenge: string): boolean {
  const computed = Buffer.from(createHash('sha256').update(verifier).digest('base64url'));
  const expected = Buffer.from(challenge);
  return computed.length === expected.length && timingSafeEqual(computed, expected);
}

export function issueAccessToken(db: Db, userId: string, now: Date): string {
  const token = randomToken();
  db.prepare(
    'INSERT INTO access_tokens (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)',
  ).run(
    sha256Hex(token),
    userId,
    now.toISOString(),
    new Date(now.getTime() + ACCESS_TOKEN_TTL_MS).toISOString(),
  );
  return token;
}

export function userForToken(db: Db, token: string, now: Date): UserRow | null {
  if (token.length > 200) return null;
  const row = db
    .prepare('SELECT user_id, expires_at FROM access_tokens WHERE token_hash = ?')
    .get(sha256Hex(token)) as { user_id: string; expires_at: string } | undefined;
  if (!row || Date.parse(row.expires_at) <= now.getTime()) return null;
  return getUser(db, row.user_id);
}

export function revokeTokens(db: Db, userId: string): number {
  return db.prepare('DELETE FROM access_tokens WHERE user_id = ?').run(userId).changes;
}

export function bearerToken(header: string | undefined): string | null {
  const m = header ? /^Bearer +(\S+)\s*$/i.exec(header) : null;
  return m ? m[1] : null;
}
