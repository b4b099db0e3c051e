// All the SQL of a room's people: participants and their rights, bans, and where someone stands.
import type { Db } from '../../db/index.ts';
import { avatarUrl } from '../../users/index.ts';
import type { RoomRow, Standing } from '../types.ts';

export interface ParticipantRow {
  user_id: string;
  display_name: string | null;
  user_name: string | null;
  avatar_id: string | null;
  joined_at: string;
  can_seek: number;
  can_pause: number;
  can_change_video: number;
}

const PARTICIPANTS = `SELECT p.*, u.name AS user_name, u.avatar_id FROM room_participants p
  JOIN users u ON u.id = p.user_id WHERE p.room_code = ?`;

export function membership(db: Db, code: string, userId: string): ParticipantRow | null {
  return (
    (db.prepare(`${PARTICIPANTS} AND p.user_id = ?`).get(code, userId) as ParticipantRow | undefined) ?? null
  );
}

export function isBanned(db: Db, code: string, userId: string): boolean {
  return (
    db.prepare('SELECT 1 FROM room_bans WHERE room_code = ? AND user_id = ?').get(code, userId) !== undefined
  );
}

/** Where a user stands towards a room: its host, inside it, shut out of it. */
export function standing(db: Db, room: RoomRow, userId: string): Standing {
  return {
    owner: room.host_id === userId,
    member: membership(db, room.code, userId) !== null,
    banned: isBanned(db, room.code, userId),
  };
}

/** What a room socket's access rests on, read in one go: its token, its account, its place in the room. */
export interface SocketStanding extends Standing {
  userId: string;
  tokenExpiresAt: string;
  accountBanned: number;
  accountBannedUntil: string | null;
}

/** The standing of whoever holds the token (by its hash) towards the room; null for a dead token. */
export function socketStanding(db: Db, room: RoomRow, tokenHash: string): SocketStanding | null {
  const row = db
    .prepare(
      `SELECT u.id AS userId, t.expires_at AS tokenExpiresAt, u.banned AS accountBanned,
         u.banned_until AS accountBannedUntil,
         EXISTS (SELECT 1 FROM room_participants WHERE room_code = @code AND user_id = u.id) AS member,
         EXISTS (SELECT 1 FROM room_bans WHERE room_code = @code AND user_id = u.id) AS banned
       FROM access_tokens t JOIN users u ON u.id = t.user_id WHERE t.token_hash = @hash`,
    )
    .get({ code: room.code, hash: tokenHash }) as
    (Omit<SocketStanding, 'owner' | 'member' | 'banned'> & { member: number; banned: number }) | undefined;
  if (!row) return null;
  return { ...row, owner: room.host_id === row.userId, member: row.member === 1, banned: row.banned === 1 };
}

export function participantCount(db: Db, code: string): number {
  return (
    db.prepare('SELECT COUNT(*) AS n FROM room_participants WHERE room_code = ?').get(code) as { n: number }
  ).n;
}

/** Adds the user or renames an existing participant; answers whether the user is new here. */
export function joinRoom(db: Db, code: string, userId: string, displayName: string, at: Date): boolean {
  const already = membership(db, code, userId) !== null;
  db.prepare(
    `INSERT INTO room_participants (room_code, user_id, joined_at, display_name) VALUES (?, ?, ?, ?)
     ON CONFLICT(room_code, user_id) DO UPDATE SET display_name = excluded.display_name`,
  ).run(code, userId, at.toISOString(), displayName);
  return !already;
}

/** Puts people into a room as they are (set-ups); those already inside stay as they were. */
export function addParticipants(db: Db, code: string, userIds: readonly string[], at: Date): void {
  const add = db.prepare(
    'INSERT OR IGNORE INTO room_participants (room_code, user_id, joined_at) VALUES (?, ?, ?)',
  );
  for (const id of userIds) add.run(code, id, at.toISOString());
}

export function removeParticipant(db: Db, code: string, userId: string): void {
  db.prepare('DELETE FROM room_participants WHERE room_code = ? AND user_id = ?').run(code, userId);
}

/** Shuts a user out of a room for good: out of the participants, and kept out. */
export function banUser(db: Db, code: string, userId: string, by: string, at: Date): void {
  db.transaction(() => {
    removeParticipant(db, code, userId);
    db.prepare(
      'INSERT OR IGNORE INTO room_bans (room_code, user_id, banned_by, created_at) VALUES (?, ?, ?, ?)',
    ).run(code, userId, by, at.toISOString());
  })();
}

export interface Rights {
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

export function setRights(db: Db, code: string, userId: string, rights: Rights): void {
  db.prepare(
    `UPDATE room_participants SET can_seek = ?, can_pause = ?, can_change_video = ?
     WHERE room_code = ? AND user_id = ?`,
  ).run(+rights.can_seek, +rights.can_pause, +rights.can_change_video, code, userId);
}

// Records as clients read them.

export function participantsJson(db: Db, code: string, origin: string) {
  const rows = db.prepare(`${PARTICIPANTS} ORDER BY p.joined_at, p.user_id`).all(code) as ParticipantRow[];
  return rows.map((r) => ({
    id: `${code}:${r.user_id}`,
    user_id: r.user_id,
    display_name: r.display_name ?? r.user_name ?? '',
    avatar_url: avatarUrl(origin, r.avatar_id),
    joined_at: r.joined_at,
    can_seek: r.can_seek === 1,
    can_pause: r.can_pause === 1,
    can_change_video: r.can_change_video === 1,
  }));
}

export type ParticipantJson = ReturnType<typeof participantsJson>[number];
