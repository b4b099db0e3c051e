import type { Db } from '../../db/index.ts';
import { notFound } from '../../http-errors.ts';
import { avatarUrl, type UserRow } from '../../users/index.ts';
import { currentItem, mediaJson } from '../media/store.ts';
import { linkFor } from '../media/rules.ts';
import type { Standing } from './rules.ts';
import type { ParticipantRow, RoomRow } from './types.ts';

// Rooms and the people in them, and the records as clients read them.

export function findRoom(db: Db, code: string): RoomRow | null {
  return (db.prepare('SELECT * FROM rooms WHERE code = ?').get(code) as RoomRow | undefined) ?? null;
}

export function getRoom(db: Db, code: string): RoomRow {
  const row = findRoom(db, code);
  if (!row) throw notFound('Комната не найдена.');
  return row;
}

export const isOwner = (room: RoomRow, user: UserRow): boolean => room.host_id === user.id;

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

export function setHost(db: Db, code: string, userId: string): void {
  db.prepare('UPDATE rooms SET host_id = ? WHERE code = ?').run(userId, code);
}

export function setLocked(db: Db, code: string, locked: boolean): void {
  db.prepare('UPDATE rooms SET is_locked = ? WHERE code = ?').run(+locked, code);
}

export function setDescription(db: Db, code: string, description: string | null): void {
  db.prepare('UPDATE rooms SET description = ? WHERE code = ?').run(description, code);
}

/** Everything of the room goes with it (foreign keys cascade). */
export function deleteRoom(db: Db, code: string): void {
  db.prepare('DELETE FROM rooms WHERE code = ?').run(code);
}

export interface NewRoom {
  name: string;
  host_id: string | null;
  description: string | null;
  is_public: boolean;
  is_locked: boolean;
}

/** Creates a room under the first free code the generator offers; answers the code. */
export function createRoom(db: Db, room: NewRoom, newCode: () => string, at: Date): string {
  const insert = db.prepare(
    `INSERT OR IGNORE INTO rooms (code, name, host_id, is_locked, is_public, description, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  );
  for (;;) {
    const code = newCode();
    const args = [room.name, room.host_id, +room.is_locked, +room.is_public, room.description];
    if (insert.run(code, ...args, at.toISOString()).changes === 1) return code;
  }
}

export interface RoomSetup extends NewRoom {
  code: string;
  media_title: string | null;
  thumbnail_url: string | null;
  participant_ids: string[];
}

/** Creates or updates a room with the given people in it (test set-ups). */
export function upsertRoom(db: Db, room: RoomSetup, at: Date): void {
  const now = at.toISOString();
  db.transaction(() => {
    db.prepare(
      `INSERT INTO rooms (code, name, host_id, is_locked, is_public, description, media_title, thumbnail_url,
         created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
       ON CONFLICT(code) DO UPDATE SET name = excluded.name, host_id = excluded.host_id,
         is_locked = excluded.is_locked, is_public = excluded.is_public, description = excluded.description,
         media_title = excluded.media_title, thumbnail_url = excluded.thumbnail_url`,
    ).run(
      room.code,
      room.name,
      room.host_id,
      +room.is_locked,
      +room.is_public,
      room.description,
      room.media_title,
      room.thumbnail_url,
      now,
    );
    const add = db.prepare(
      'INSERT OR IGNORE INTO room_participants (room_code, user_id, joined_at) VALUES (?, ?, ?)',
    );
    for (const id of room.participant_ids) add.run(room.code, id, now);
  })();
}

export type ListedRoom = RoomRow & {
  participants_count: number;
  caller_member: number;
  caller_banned: number;
};

/** Open rooms with their head counts and where the caller stands in each, fullest first. */
export function publicRooms(db: Db, callerId: string): ListedRoom[] {
  return db
    .prepare(
      `SELECT r.*,
         (SELECT COUNT(*) FROM room_participants p WHERE p.room_code = r.code) AS participants_count,
         EXISTS (SELECT 1 FROM room_participants p WHERE p.room_code = r.code AND p.user_id = ?) AS caller_member,
         EXISTS (SELECT 1 FROM room_bans b WHERE b.room_code = r.code AND b.user_id = ?) AS caller_banned
       FROM rooms r WHERE r.is_public = 1
       ORDER BY participants_count DESC, r.created_at DESC, r.code`,
    )
    .all(callerId, callerId) as ListedRoom[];
}

// Records as clients read them.

export function roomJson(db: Db, room: RoomRow, origin: string, participantsCount?: number) {
  const current = currentItem(db, room.code);
  return {
    room_id: room.code,
    room_code: room.code,
    room_name: room.name,
    description: room.description,
    owner_id: room.host_id ?? '',
    is_locked: room.is_locked === 1,
    is_public: room.is_public === 1,
    current_media: current ? mediaJson(current, origin) : null,
    video_url: room.video_url === null ? null : linkFor(room.video_url, origin),
    playback_source: room.playback_source,
    ...(participantsCount === undefined ? {} : { participants_count: participantsCount }),
  };
}

export type RoomJson = ReturnType<typeof roomJson>;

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
