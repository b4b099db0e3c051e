import type { Db } from '../db/index.ts';
import { getUser, type UserRow } from '../users/index.ts';
import {
  ACCESS_TOKEN_TTL_MS,
  FLOW_TTL_MS,
  randomToken,
  sha256Hex,
  TICKET_TTL_MS,
  type Provider,
} from './rules.ts';

// Sign-in flows, one-time tickets and access tokens. Only hashes of the secrets are kept.

export interface FlowRow {
  id_hash: string;
  provider: Provider;
  challenge: string;
  return_url: string | null;
}

const later = (now: Date, ms: number) => new Date(now.getTime() + ms).toISOString();

/** Opens a flow and answers its id (which only the client's browser ever sees). */
export function createFlow(
  db: Db,
  fields: { provider: Provider; challenge: string; returnUrl: string | null },
  now: Date,
): string {
  const flowId = randomToken();
  db.prepare(
    `INSERT INTO sign_in_flows (id_hash, provider, challenge, return_url, created_at, expires_at)
     VALUES (?, ?, ?, ?, ?, ?)`,
  ).run(
    sha256Hex(flowId),
    fields.provider,
    fields.challenge,
    fields.returnUrl,
    now.toISOString(),
    later(now, FLOW_TTL_MS),
  );
  return flowId;
}

/** A flow still waiting on the identity page, or null when unknown, finished or expired. */
export function openFlow(db: Db, flowId: string, now: Date): FlowRow | null {
  if (flowId.length > 128) return null;
  const row = db
    .prepare('SELECT * FROM sign_in_flows WHERE id_hash = ? AND finished_at IS NULL AND expires_at > ?')
    .get(sha256Hex(flowId), now.toISOString()) as FlowRow | undefined;
  return row ?? null;
}

/** Ends a flow once; answers false when it was already finished (a second click). */
export function finishFlow(db: Db, idHash: string, now: Date): boolean {
  return (
    db
      .prepare('UPDATE sign_in_flows SET finished_at = ? WHERE id_hash = ? AND finished_at IS NULL')
      .run(now.toISOString(), idHash).changes === 1
  );
}

export function issueTicket(db: Db, userId: string, challenge: string, now: Date): string {
  const ticket = randomToken();
  db.prepare(
    'INSERT INTO sign_in_tickets (ticket_hash, user_id, challenge, expires_at) VALUES (?, ?, ?, ?)',
  ).run(sha256Hex(ticket), userId, challenge, later(now, TICKET_TTL_MS));
  return ticket;
}

/**
 * Uses a ticket up and answers what it was issued for, or null when unknown, used or expired.
 * Claiming comes first, so a ticket is single-use even when the verifier then turns out wrong.
 */
export function claimTicket(
  db: Db,
  ticket: string,
  now: Date,
): { user_id: string; challenge: string } | null {
  const hash = sha256Hex(ticket);
  const at = now.toISOString();
  const claimed = db
    .prepare(
      'UPDATE sign_in_tickets SET used_at = ? WHERE ticket_hash = ? AND used_at IS NULL AND expires_at > ?',
    )
    .run(at, hash, at);
  if (claimed.changes !== 1) return null;
  return db.prepare('SELECT user_id, challenge FROM sign_in_tickets WHERE ticket_hash = ?').get(hash) as {
    user_id: string;
    challenge: string;
  };
}

export function issueAccessToken(db: Db, userId: string, now: Date): string {
  const token = randomToken();
  db.prepare(
    'INSERT INTO access_tokens (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)',
  ).run(sha256Hex(token), userId, now.toISOString(), later(now, ACCESS_TOKEN_TTL_MS));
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

/** Hashes of the user's access tokens still valid now. */
export function liveTokenHashes(db: Db, userId: string, now: Date): string[] {
  return db
    .prepare('SELECT token_hash FROM access_tokens WHERE user_id = ? AND expires_at > ?')
    .pluck()
    .all(userId, now.toISOString()) as string[];
}

export function revokeTokens(db: Db, userId: string): number {
  return db.prepare('DELETE FROM access_tokens WHERE user_id = ?').run(userId).changes;
}

/** Sign-in leftovers and dead tokens are useless once expired; dropped at start. */
export function pruneExpired(db: Db, now: Date): void {
  const at = now.toISOString();
  db.prepare('DELETE FROM sign_in_flows WHERE expires_at <= ?').run(at);
  db.prepare('DELETE FROM sign_in_tickets WHERE expires_at <= ? OR used_at IS NOT NULL').run(at);
  db.prepare('DELETE FROM access_tokens WHERE expires_at <= ?').run(at);
}
