// All the SQL of safety: blocks between people and reports of what people post.
import type { Db } from '../db/index.ts';
import { nextCreatedAt } from '../paging.ts';

// Blocks: one person no longer sees another's content, and neither finds the other.

export interface BlockedRow {
  id: string;
  name: string | null;
  username: string | null;
  avatar_id: string | null;
  created_at: string;
}

export function blockedBy(db: Db, userId: string): BlockedRow[] {
  return db
    .prepare(
      `SELECT u.id, u.name, u.username, u.avatar_id, b.created_at FROM user_blocks b
       JOIN users u ON u.id = b.blocked_id WHERE b.user_id = ? ORDER BY b.created_at DESC, u.id`,
    )
    .all(userId) as BlockedRow[];
}

export function block(db: Db, userId: string, blockedId: string, at: Date): void {
  db.prepare('INSERT OR IGNORE INTO user_blocks (user_id, blocked_id, created_at) VALUES (?, ?, ?)').run(
    userId,
    blockedId,
    nextCreatedAt(db, 'user_blocks', at),
  );
}

export function unblock(db: Db, userId: string, blockedId: string): void {
  db.prepare('DELETE FROM user_blocks WHERE user_id = ? AND blocked_id = ?').run(userId, blockedId);
}

export function hasBlocked(db: Db, userId: string, blockedId: string): boolean {
  return (
    db.prepare('SELECT 1 FROM user_blocks WHERE user_id = ? AND blocked_id = ?').get(userId, blockedId) !==
    undefined
  );
}

/** Whether either of the two has blocked the other. */
export function blockedEitherWay(db: Db, a: string, b: string): boolean {
  return (
    db
      .prepare(
        `SELECT 1 FROM user_blocks WHERE (user_id = ? AND blocked_id = ?) OR (user_id = ? AND blocked_id = ?)`,
      )
      .get(a, b, b, a) !== undefined
  );
}

/** Everyone the user blocked or was blocked by: hidden from each other wherever people are listed. */
export function blockedAround(db: Db, userId: string): Set<string> {
  const rows = db
    .prepare(
      `SELECT blocked_id AS id FROM user_blocks WHERE user_id = ?
       UNION SELECT user_id AS id FROM user_blocks WHERE blocked_id = ?`,
    )
    .all(userId, userId) as { id: string }[];
  return new Set(rows.map((r) => r.id));
}

// Reports: kept for moderators; one per person and thing, the latest reason winning.

export interface Report {
  reporter_id: string;
  target_type: string;
  target_id: string;
  /** Where the thing lives when its id alone does not say (the room of a room message). */
  context_id: string | null;
  reason: string | null;
}

export function fileReport(db: Db, r: Report, at: Date): void {
  db.prepare(
    `INSERT INTO reports (reporter_id, target_type, target_id, context_id, reason, created_at)
     VALUES (?, ?, ?, ?, ?, ?)
     ON CONFLICT(reporter_id, target_type, target_id) DO UPDATE SET reason = excluded.reason,
       context_id = excluded.context_id, created_at = excluded.created_at`,
  ).run(r.reporter_id, r.target_type, r.target_id, r.context_id, r.reason, nextCreatedAt(db, 'reports', at));
}

/** Every block and report (test runs start the social world afresh). */
export function clearSafety(db: Db): void {
  db.exec('DELETE FROM user_blocks; DELETE FROM reports;');
}
