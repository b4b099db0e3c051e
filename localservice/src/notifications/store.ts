// All the SQL of notifications: what happened to a user, by whom, and whether they have seen it.
import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { nextCreatedAt } from '../paging.ts';

export const NOTIFICATION_TYPES = [
  'friend_request',
  'friend',
  'follow',
  'comment',
  'rating',
  'mention',
  'group_watch',
  'report_new',
  'report_resolved',
] as const;
export type NotificationType = (typeof NOTIFICATION_TYPES)[number];

export interface NewNotification {
  user_id: string;
  type: NotificationType;
  actor_id: string;
  target_type?: string | null;
  target_id?: string | null;
  preview_text?: string | null;
}

export interface NotificationRow {
  id: string;
  type: string;
  actor_id: string;
  actor_name: string | null;
  actor_username: string | null;
  actor_avatar_id: string | null;
  target_type: string | null;
  target_id: string | null;
  preview_text: string | null;
  is_read: number;
  created_at: string;
}

export function addNotification(db: Db, n: NewNotification, at: Date): string {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO notifications (id, user_id, type, actor_id, target_type, target_id, preview_text, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    n.user_id,
    n.type,
    n.actor_id,
    n.target_type ?? null,
    n.target_id ?? null,
    n.preview_text ?? null,
    nextCreatedAt(db, 'notifications', at),
  );
  return id;
}

export interface ListQuery {
  limit: number;
  /** Only items older than this instant (stored form). */
  before: string | null;
  /** Types left out of the list and its count. */
  without: readonly string[];
}

const filters = (q: Pick<ListQuery, 'without'>) =>
  q.without.length ? `AND n.type NOT IN (${q.without.map(() => '?').join(', ')})` : '';

/** A page of a user's notifications, newest first, and whether older ones remain. */
export function listNotifications(
  db: Db,
  userId: string,
  q: ListQuery,
): { rows: NotificationRow[]; more: boolean } {
  const rows = db
    .prepare(
      `SELECT n.id, n.type, n.actor_id, u.name AS actor_name, u.username AS actor_username,
         u.avatar_id AS actor_avatar_id, n.target_type, n.target_id, n.preview_text, n.is_read, n.created_at
       FROM notifications n JOIN users u ON u.id = n.actor_id
       WHERE n.user_id = ? AND (? IS NULL OR n.created_at < ?) ${filters(q)}
       ORDER BY n.created_at DESC, n.id DESC LIMIT ?`,
    )
    .all(userId, q.before, q.before, ...q.without, q.limit + 1) as NotificationRow[];
  return { rows: rows.slice(0, q.limit), more: rows.length > q.limit };
}

export function unreadCount(db: Db, userId: string, q: Pick<ListQuery, 'without'>): number {
  return (
    db
      .prepare(
        `SELECT COUNT(*) AS n FROM notifications n WHERE n.user_id = ? AND n.is_read = 0 ${filters(q)}`,
      )
      .get(userId, ...q.without) as { n: number }
  ).n;
}

export function readAll(db: Db, userId: string): void {
  db.prepare('UPDATE notifications SET is_read = 1 WHERE user_id = ? AND is_read = 0').run(userId);
}

/** Every notification (test runs start the social world afresh). */
export function clearNotifications(db: Db): void {
  db.exec('DELETE FROM notifications');
}
