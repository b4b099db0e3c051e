import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { addDistinct, COMPANIONS_MAX, continuesEvening, EVENING_MIN_MS, TITLES_MAX } from './rules.ts';

// All the SQL of evenings.

export interface EveningRow {
  id: string;
  user_id: string;
  room_code: string;
  room_name: string;
  started_at: string;
  last_seen_at: string;
  watched_ms: number;
  /** JSON list of user ids. */
  companions: string;
  /** JSON list of video titles. */
  titles: string;
}

const lastInRoom = (db: Db, userId: string, code: string) =>
  (db
    .prepare('SELECT * FROM evenings WHERE user_id = ? AND room_code = ? ORDER BY started_at DESC LIMIT 1')
    .get(userId, code) as EveningRow | undefined) ?? null;

/**
 * Adds seen playing to the user's evening in that room, starting a new evening after a long break.
 * Without the room's name (the room is gone) only an evening already going is continued.
 */
export function addWatching(
  db: Db,
  w: {
    userId: string;
    code: string;
    roomName: string | null;
    ms: number;
    companions: string[];
    title: string;
  },
  from: Date,
  at: Date,
): void {
  const iso = at.toISOString();
  const last = lastInRoom(db, w.userId, w.code);
  if (!last || !continuesEvening(last.last_seen_at, from.getTime())) {
    if (w.roomName === null) return;
    db.prepare(
      `INSERT INTO evenings (id, user_id, room_code, room_name, started_at, last_seen_at, watched_ms, companions, titles)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      randomUUID(),
      w.userId,
      w.code,
      w.roomName,
      from.toISOString(),
      iso,
      Math.round(w.ms),
      JSON.stringify(addDistinct([], w.companions, COMPANIONS_MAX)),
      JSON.stringify(addDistinct([], [w.title], TITLES_MAX)),
    );
    return;
  }
  db.prepare(
    `UPDATE evenings SET room_name = COALESCE(?, room_name), last_seen_at = ?, watched_ms = watched_ms + ?, companions = ?, titles = ?
     WHERE id = ?`,
  ).run(
    w.roomName,
    iso,
    Math.round(w.ms),
    JSON.stringify(addDistinct(JSON.parse(last.companions) as string[], w.companions, COMPANIONS_MAX)),
    JSON.stringify(addDistinct(JSON.parse(last.titles) as string[], [w.title], TITLES_MAX)),
    last.id,
  );
}

/** The user's newest evening with enough seen to be worth a card. */
export function latestEvening(db: Db, userId: string): EveningRow | null {
  return (
    (db
      .prepare(
        'SELECT * FROM evenings WHERE user_id = ? AND watched_ms >= ? ORDER BY started_at DESC, rowid DESC LIMIT 1',
      )
      .get(userId, EVENING_MIN_MS) as EveningRow | undefined) ?? null
  );
}

export function eveningById(db: Db, id: string): EveningRow | null {
  return (db.prepare('SELECT * FROM evenings WHERE id = ?').get(id) as EveningRow | undefined) ?? null;
}

/** An evening made whole, for tests. */
export function insertEvening(db: Db, row: EveningRow): void {
  db.prepare(
    `INSERT INTO evenings (id, user_id, room_code, room_name, started_at, last_seen_at, watched_ms, companions, titles)
     VALUES (@id, @user_id, @room_code, @room_name, @started_at, @last_seen_at, @watched_ms, @companions, @titles)`,
  ).run(row);
}

/** Takes away every evening of a user; answers how many went. */
export function deleteEveningsOf(db: Db, userId: string): number {
  return db.prepare('DELETE FROM evenings WHERE user_id = ?').run(userId).changes;
}
