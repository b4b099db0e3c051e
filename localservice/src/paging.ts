// Paged collections: each item's created_at strictly after the one before, and cursors clients only hand back.
import type { Db } from './db/index.ts';

/** The tables whose rows are items of paged collections. */
export type Collection = 'friendships' | 'notifications' | 'reports' | 'user_blocks';

/**
 * The created_at of a new item: now, or 1 ms past the newest item when that is not earlier, so no
 * two items share a time and a page boundary by time neither loses nor repeats one.
 */
export function nextCreatedAt(db: Db, table: Collection, now: Date): string {
  const { latest } = db.prepare(`SELECT MAX(created_at) AS latest FROM ${table}`).get() as {
    latest: string | null;
  };
  const at = now.getTime();
  const after = latest === null ? Number.NEGATIVE_INFINITY : Date.parse(latest) + 1;
  return new Date(Math.max(at, after)).toISOString();
}

/** A page boundary as a client hands it back: the created_at of the last item it got. */
export const encodeCursor = (createdAt: string): string => Buffer.from(createdAt).toString('base64url');

/** The created_at a cursor stands for; null for anything this service did not give out. */
export function decodeCursor(cursor: string): string | null {
  return instant(Buffer.from(cursor, 'base64url').toString('utf8'));
}

/** A `before` given as a time, as an instant in the stored form; null when it is not a time. */
export function instant(raw: string): string | null {
  const ms = Date.parse(raw);
  return Number.isFinite(ms) && /^\d{4}-\d{2}-\d{2}T/.test(raw) ? new Date(ms).toISOString() : null;
}
