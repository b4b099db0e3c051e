// All the SQL of accounts: users, tags, bans and consent.
import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { tagKey } from './rules.ts';

export interface UserRow {
  id: string;
  name: string | null;
  username: string | null;
  email: string | null;
  birth_date: string | null;
  avatar_id: string | null;
  profile_completed: number;
  dissemination_consent: number;
  banned: number;
  banned_until: string | null;
  is_demo: number;
  created_at: string;
}

export function getUser(db: Db, id: string): UserRow | null {
  return (db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined) ?? null;
}

export function findUserByEmail(db: Db, email: string): UserRow | null {
  return (db.prepare('SELECT * FROM users WHERE email = ?').get(email) as UserRow | undefined) ?? null;
}

/** Whoever holds a tag that reads the same as this one, look-alikes of other scripts folded. */
export function findUserByTagKey(db: Db, tag: string): UserRow | null {
  const key = tagKey(tag);
  const rows = db.prepare('SELECT * FROM users WHERE username IS NOT NULL').all() as UserRow[];
  return rows.find((row) => tagKey(row.username!) === key) ?? null;
}

/** An id, or a tag with or without its "@". */
export function findUserByIdOrTag(db: Db, ref: string): UserRow | null {
  return (
    (db
      .prepare('SELECT * FROM users WHERE id = ? OR username = ?')
      .get(ref, ref.replace(/^@/, '').toLowerCase()) as UserRow | undefined) ?? null
  );
}

export function allUsers(db: Db): UserRow[] {
  return db.prepare('SELECT * FROM users ORDER BY created_at, id').all() as UserRow[];
}

export interface ListedUser {
  id: string;
  name: string | null;
  username: string | null;
  email: string | null;
  avatar_id: string | null;
}

/** Demo accounts in their order, or accounts made here, newest first. */
export function listAccounts(db: Db, which: { demo: boolean; limit?: number }): ListedUser[] {
  const cols = 'id, name, username, email, avatar_id';
  return which.demo
    ? (db
        .prepare(`SELECT ${cols} FROM users WHERE is_demo = 1 ORDER BY created_at, id`)
        .all() as ListedUser[])
    : (db
        .prepare(`SELECT ${cols} FROM users WHERE is_demo = 0 ORDER BY created_at DESC LIMIT ?`)
        .all(which.limit ?? -1) as ListedUser[]);
}

export function createUser(
  db: Db,
  fields: { name: string; email: string | null; id?: string; now: Date },
): UserRow {
  const id = fields.id ?? randomUUID();
  db.prepare('INSERT INTO users (id, name, email, created_at) VALUES (?, ?, ?, ?)').run(
    id,
    fields.name,
    fields.email,
    fields.now.toISOString(),
  );
  return getUser(db, id)!;
}

export interface ProfileChanges {
  name?: string;
  username?: string;
  birth_date?: string;
  /** A new picture, null to remove it; absent leaves it. */
  avatar?: { type: string; data: Buffer } | null;
}

/** Applies the changes at once, and marks the profile completed once name, tag and birth date are set. */
export function updateProfile(db: Db, userId: string, changes: ProfileChanges, now: Date): void {
  db.transaction(() => {
    db.prepare(
      `UPDATE users SET name = COALESCE(?, name), username = COALESCE(?, username),
       birth_date = COALESCE(?, birth_date) WHERE id = ?`,
    ).run(changes.name ?? null, changes.username ?? null, changes.birth_date ?? null, userId);
    if (changes.avatar !== undefined) replaceAvatar(db, userId, changes.avatar, now);
    db.prepare(
      `UPDATE users SET profile_completed = 1
       WHERE id = ? AND name IS NOT NULL AND username IS NOT NULL AND birth_date IS NOT NULL`,
    ).run(userId);
  })();
}

/** Stores a new picture for the user and drops the previous one; answers the new id. */
function replaceAvatar(db: Db, userId: string, pic: { type: string; data: Buffer } | null, now: Date) {
  const id = pic ? randomUUID() : null;
  db.prepare('DELETE FROM avatars WHERE user_id = ?').run(userId);
  if (pic && id) {
    db.prepare(
      'INSERT INTO avatars (id, user_id, content_type, data, created_at) VALUES (?, ?, ?, ?, ?)',
    ).run(id, userId, pic.type, pic.data, now.toISOString());
  }
  db.prepare('UPDATE users SET avatar_id = ? WHERE id = ?').run(id, userId);
  return id;
}

export function avatarFile(db: Db, id: string): { content_type: string; data: Buffer } | null {
  return (
    (db.prepare('SELECT content_type, data FROM avatars WHERE id = ?').get(id) as
      { content_type: string; data: Buffer } | undefined) ?? null
  );
}

export function grantConsent(db: Db, userId: string): void {
  db.prepare('UPDATE users SET dissemination_consent = 1 WHERE id = ?').run(userId);
}

/** Tokens, pictures, tickets and memberships go with the row (foreign keys cascade). */
export function deleteUser(db: Db, userId: string): void {
  db.prepare('DELETE FROM users WHERE id = ?').run(userId);
}

export const avatarUrl = (origin: string, avatarId: string | null): string | null =>
  avatarId ? `${origin}/zeyo-media/avatars/${avatarId}` : null;

/** Another user as lists, messages and notifications carry them. */
export const userSummary = (
  row: Pick<UserRow, 'id' | 'name' | 'username' | 'avatar_id'>,
  origin: string,
): { id: string; name: string | null; username: string | null; avatar_url: string | null } => ({
  id: row.id,
  name: row.name,
  username: row.username,
  avatar_url: avatarUrl(origin, row.avatar_id),
});

export type UserSummary = ReturnType<typeof userSummary>;

/** The signed-in user as the client reads it. */
export function userJson(row: UserRow, origin: string) {
  return {
    id: row.id,
    name: row.name,
    username: row.username,
    avatar_url: avatarUrl(origin, row.avatar_id),
    email: row.email,
    birth_date: row.birth_date,
    profile_completed: row.profile_completed === 1,
    dissemination_consent: row.dissemination_consent === 1,
  };
}

/** The ban in force now, if any: `until` null means for ever. */
export function activeBan(
  row: Pick<UserRow, 'banned' | 'banned_until'>,
  now: Date,
): { until: string | null } | null {
  if (row.banned !== 1) return null;
  if (row.banned_until === null) return { until: null };
  return Date.parse(row.banned_until) > now.getTime() ? { until: row.banned_until } : null;
}

export function setBan(db: Db, userId: string, until: string | null | false): boolean {
  const res =
    until === false
      ? db.prepare('UPDATE users SET banned = 0, banned_until = NULL WHERE id = ?').run(userId)
      : db.prepare('UPDATE users SET banned = 1, banned_until = ? WHERE id = ?').run(until, userId);
  return res.changes === 1;
}
