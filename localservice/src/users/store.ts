import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';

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

export function findUserByUsername(db: Db, username: string): UserRow | null {
  return (db.prepare('SELECT * FROM users WHERE username = ?').get(username) as UserRow | undefined) ?? null;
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

export const avatarUrl = (origin: string, avatarId: string | null): string | null =>
  avatarId ? `${origin}/zeyo-media/avatars/${avatarId}` : null;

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
export function activeBan(row: UserRow, now: Date): { until: string | null } | null {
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
