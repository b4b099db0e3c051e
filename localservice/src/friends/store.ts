// All the SQL of friends: friendships and requests between two people, and watch moods.
import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { nextCreatedAt } from '../paging.ts';
import type { MoodGenre, MoodTime } from './rules.ts';

export interface FriendshipRow {
  id: string;
  requester_id: string;
  addressee_id: string;
  status: 'pending' | 'accepted';
  created_at: string;
  accepted_at: string | null;
}

/** A friendship with the other person of it, from one user's side. */
export interface RelationRow extends FriendshipRow {
  other_id: string;
  other_name: string | null;
  other_username: string | null;
  other_avatar_id: string | null;
}

const pairKey = (a: string, b: string): string => [a, b].sort().join(' ');

const RELATIONS = `SELECT f.*, u.id AS other_id, u.name AS other_name, u.username AS other_username,
    u.avatar_id AS other_avatar_id
  FROM friendships f JOIN users u
    ON u.id = CASE WHEN f.requester_id = @me THEN f.addressee_id ELSE f.requester_id END
  WHERE (f.requester_id = @me OR f.addressee_id = @me)`;

export function friendshipById(db: Db, id: string): FriendshipRow | null {
  return (db.prepare('SELECT * FROM friendships WHERE id = ?').get(id) as FriendshipRow | undefined) ?? null;
}

/** The relation between two people, whoever asked. */
export function friendshipBetween(db: Db, a: string, b: string): FriendshipRow | null {
  return (
    (db.prepare('SELECT * FROM friendships WHERE pair_key = ?').get(pairKey(a, b)) as
      FriendshipRow | undefined) ?? null
  );
}

/** One relation as the user sees it. */
export function relation(db: Db, me: string, id: string): RelationRow | null {
  return (db.prepare(`${RELATIONS} AND f.id = @id`).get({ me, id }) as RelationRow | undefined) ?? null;
}

/** The user's friends, the latest friendship first. */
export function friendsOf(db: Db, me: string): RelationRow[] {
  return db
    .prepare(`${RELATIONS} AND f.status = 'accepted' ORDER BY f.accepted_at DESC, f.created_at DESC`)
    .all({ me }) as RelationRow[];
}

/** Requests to and from the user, the latest first. */
export function requestsOf(db: Db, me: string): RelationRow[] {
  return db
    .prepare(`${RELATIONS} AND f.status = 'pending' ORDER BY f.created_at DESC`)
    .all({ me }) as RelationRow[];
}

export function friendIds(db: Db, me: string): string[] {
  return friendsOf(db, me).map((r) => r.other_id);
}

export const areFriends = (db: Db, a: string, b: string): boolean =>
  friendshipBetween(db, a, b)?.status === 'accepted';

/** A new request, or (for test set-ups) a friendship already accepted; answers its id. */
export function addFriendship(
  db: Db,
  from: string,
  to: string,
  status: FriendshipRow['status'],
  at: Date,
): string {
  const id = randomUUID();
  const createdAt = nextCreatedAt(db, 'friendships', at);
  db.prepare(
    `INSERT INTO friendships (id, requester_id, addressee_id, pair_key, status, created_at, accepted_at)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  ).run(id, from, to, pairKey(from, to), status, createdAt, status === 'accepted' ? createdAt : null);
  return id;
}

export function acceptFriendship(db: Db, id: string, at: Date): void {
  db.prepare(
    "UPDATE friendships SET status = 'accepted', accepted_at = ? WHERE id = ? AND status = 'pending'",
  ).run(at.toISOString(), id);
}

export function removeFriendship(db: Db, id: string): void {
  db.prepare('DELETE FROM friendships WHERE id = ?').run(id);
}

/** Ends whatever relation two people have (a block). */
export function endFriendship(db: Db, a: string, b: string): void {
  db.prepare('DELETE FROM friendships WHERE pair_key = ?').run(pairKey(a, b));
}

// Watch moods: one per user, replaced by the next.

export interface MoodRow {
  user_id: string;
  genre: MoodGenre;
  time_of_day: MoodTime;
  tz_offset_minutes: number;
  text: string;
  room_code: string | null;
  created_at: string;
  expires_at: string;
}

export interface NewMood {
  genre: MoodGenre;
  when: MoodTime;
  tz_offset_minutes: number;
  text: string;
  expires_at: string;
  room_code?: string | null;
}

/** Sets the user's mood in place of any earlier one (and of the room an earlier one led to). */
export function setMood(db: Db, userId: string, m: NewMood, at: Date): void {
  db.prepare(
    `INSERT INTO watch_moods (user_id, genre, time_of_day, tz_offset_minutes, text, room_code, created_at, expires_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT(user_id) DO UPDATE SET genre = excluded.genre, time_of_day = excluded.time_of_day,
       tz_offset_minutes = excluded.tz_offset_minutes, text = excluded.text, room_code = excluded.room_code,
       created_at = excluded.created_at, expires_at = excluded.expires_at`,
  ).run(
    userId,
    m.genre,
    m.when,
    m.tz_offset_minutes,
    m.text,
    m.room_code ?? null,
    at.toISOString(),
    m.expires_at,
  );
}

/** The user's mood while it has not gone out. */
export function liveMood(db: Db, userId: string, now: Date): MoodRow | null {
  return (
    (db
      .prepare('SELECT * FROM watch_moods WHERE user_id = ? AND expires_at > ?')
      .get(userId, now.toISOString()) as MoodRow | undefined) ?? null
  );
}

/** The moods of these people that have not gone out, the latest set first. */
export function liveMoods(db: Db, userIds: readonly string[], now: Date): MoodRow[] {
  return db
    .prepare(
      `SELECT * FROM watch_moods WHERE user_id IN (SELECT value FROM json_each(?)) AND expires_at > ?
       ORDER BY created_at DESC, user_id`,
    )
    .all(JSON.stringify(userIds), now.toISOString()) as MoodRow[];
}

export function clearMood(db: Db, userId: string): void {
  db.prepare('DELETE FROM watch_moods WHERE user_id = ?').run(userId);
}

export function setMoodRoom(db: Db, userId: string, code: string): void {
  db.prepare('UPDATE watch_moods SET room_code = ? WHERE user_id = ?').run(code, userId);
}

/** Every friendship and mood (test runs start the social world afresh). */
export function clearFriends(db: Db): void {
  db.exec('DELETE FROM friendships; DELETE FROM watch_moods;');
}
