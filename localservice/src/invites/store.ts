import type { Db } from '../db/index.ts';

// Meeting links and the record of invitations used.

export function meetingRoom(db: Db, id: string, now: Date): string | null {
  const row = db
    .prepare('SELECT room_code FROM meetings WHERE id = ? AND (expires_at IS NULL OR expires_at > ?)')
    .get(id, now.toISOString()) as { room_code: string } | undefined;
  return row?.room_code ?? null;
}

export function saveMeeting(db: Db, id: string, roomCode: string, now: Date): void {
  db.prepare(
    `INSERT INTO meetings (id, room_code, created_at) VALUES (?, ?, ?)
     ON CONFLICT(id) DO UPDATE SET room_code = excluded.room_code`,
  ).run(id, roomCode, now.toISOString());
}

export function recordInviteJoin(db: Db, userId: string, roomCode: string, now: Date): void {
  db.prepare('INSERT INTO invite_joins (user_id, room_code, created_at) VALUES (?, ?, ?)').run(
    userId,
    roomCode,
    now.toISOString(),
  );
}
