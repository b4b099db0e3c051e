import type { Db } from '../../db/index.ts';
import { notFound } from '../../http-errors.ts';
import { currentItem, linkFor, mediaJson } from '../media/index.ts';
import { addParticipants } from '../people/index.ts';
import type { RoomRow } from '../types.ts';

// All the SQL of rooms themselves (their people are the people folder's), and the room record as
// clients read it.

export function findRoom(db: Db, code: string): RoomRow | null {
  return (db.prepare('SELECT * FROM rooms WHERE code = ?').get(code) as RoomRow | undefined) ?? null;
}

export function getRoom(db: Db, code: string): RoomRow {
  const row = findRoom(db, code);
  if (!row) throw notFound('Комната не найдена.');
  return row;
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

/** The codes of the rooms a user hosts. */
export function roomsHostedBy(db: Db, userId: string): string[] {
  return (
    db.prepare('SELECT code FROM rooms WHERE host_id = ? ORDER BY code').all(userId) as { code: string }[]
  ).map((r) => r.code);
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
    addParticipants(db, room.code, room.participant_ids, at);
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
