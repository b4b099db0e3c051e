import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { notFound } from '../http-errors.ts';
import { avatarUrl, type UserRow } from '../users/store.ts';
import type { PlaybackState } from './rules.ts';

// Every query about rooms, and the records as clients read them.

export interface RoomRow {
  code: string;
  name: string;
  host_id: string | null;
  is_locked: number;
  is_public: number;
  media_title: string | null;
  thumbnail_url: string | null;
  description: string | null;
  video_url: string | null;
  playback_source: string;
}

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

interface PlaybackRow {
  seq: number;
  media_epoch: number;
  is_playing: number;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
  playback_rate: number;
  last_event_id: string | null;
}

export interface MessageRow {
  id: string;
  user_id: string | null;
  display_name: string | null;
  avatar_id: string | null;
  text: string;
  type: string;
  created_at: string;
}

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

/** The room's playback, made on first use: paused at the start of the current video. */
export function playbackState(db: Db, code: string, nowMs = Date.now()): PlaybackState {
  db.prepare('INSERT OR IGNORE INTO room_playback (room_code, anchor_updated_at_ms) VALUES (?, ?)').run(
    code,
    nowMs,
  );
  const row = db.prepare('SELECT * FROM room_playback WHERE room_code = ?').get(code) as PlaybackRow;
  return { ...row, is_playing: row.is_playing === 1 };
}

/** Stores an accepted change as the next numbered state. */
export function savePlayback(
  db: Db,
  code: string,
  next: { is_playing: boolean; anchor_position_ms: number; anchor_updated_at_ms: number },
  eventId: string | null,
): void {
  db.prepare(
    `UPDATE room_playback SET seq = seq + 1, is_playing = ?, anchor_position_ms = ?,
       anchor_updated_at_ms = ?, last_event_id = ? WHERE room_code = ?`,
  ).run(+next.is_playing, next.anchor_position_ms, next.anchor_updated_at_ms, eventId, code);
}

const MESSAGES_KEPT = 200;

export function recentMessages(db: Db, code: string): MessageRow[] {
  return db
    .prepare(
      `SELECT * FROM (SELECT m.*, u.avatar_id FROM room_messages m LEFT JOIN users u ON u.id = m.user_id
         WHERE m.room_code = ? ORDER BY m.created_at DESC, m.rowid DESC LIMIT ?) ORDER BY created_at`,
    )
    .all(code, MESSAGES_KEPT) as MessageRow[];
}

export function addSystemMessage(db: Db, code: string, text: string, at: Date): MessageRow {
  const row: MessageRow = {
    id: randomUUID(),
    user_id: null,
    display_name: null,
    avatar_id: null,
    text,
    type: 'system',
    created_at: at.toISOString(),
  };
  db.prepare(
    `INSERT INTO room_messages (id, room_code, user_id, display_name, text, type, created_at)
     VALUES (?, ?, NULL, NULL, ?, 'system', ?)`,
  ).run(row.id, code, text, row.created_at);
  return row;
}

interface QueueRow {
  id: string;
  position: number;
  is_current: number;
  title: string;
  source_type: string;
  source_value: string;
  thumbnail_url: string | null;
}

export function queueRows(db: Db, code: string): QueueRow[] {
  return db
    .prepare('SELECT * FROM room_queue WHERE room_code = ? ORDER BY position, id')
    .all(code) as QueueRow[];
}

export interface RoomSetup {
  code: string;
  name: string;
  host_id: string | null;
  is_locked: boolean;
  media_title: string | null;
  thumbnail_url: string | null;
  participant_ids: string[];
}

/** Creates or updates a room with the given people in it (test set-ups). */
export function upsertRoom(db: Db, room: RoomSetup, at: Date): void {
  const now = at.toISOString();
  db.transaction(() => {
    db.prepare(
      `INSERT INTO rooms (code, name, host_id, is_locked, media_title, thumbnail_url, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?)
       ON CONFLICT(code) DO UPDATE SET name = excluded.name, host_id = excluded.host_id,
         is_locked = excluded.is_locked, media_title = excluded.media_title, thumbnail_url = excluded.thumbnail_url`,
    ).run(room.code, room.name, room.host_id, +room.is_locked, room.media_title, room.thumbnail_url, now);
    const add = db.prepare(
      'INSERT OR IGNORE INTO room_participants (room_code, user_id, joined_at) VALUES (?, ?, ?)',
    );
    for (const id of room.participant_ids) add.run(room.code, id, now);
  })();
}

// Records as clients read them.

export function roomJson(db: Db, room: RoomRow) {
  const epoch = playbackState(db, room.code).media_epoch;
  return {
    room_id: room.code,
    room_code: room.code,
    room_name: room.name,
    description: room.description,
    owner_id: room.host_id ?? '',
    is_locked: room.is_locked === 1,
    is_public: room.is_public === 1,
    current_media: room.video_url
      ? {
          id: `${room.code}-${epoch}`,
          source_type: 'direct_url',
          source_value: room.video_url,
          title: room.media_title,
          thumbnail_url: room.thumbnail_url,
        }
      : null,
    video_url: room.video_url,
    playback_source: room.playback_source,
  };
}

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

export function playbackJson(state: PlaybackState, room: RoomRow) {
  return {
    seq: state.seq,
    media_epoch: state.media_epoch,
    is_playing: state.is_playing,
    anchor_position_ms: state.anchor_position_ms,
    anchor_updated_at_ms: state.anchor_updated_at_ms,
    playback_rate: state.playback_rate,
    video_url: room.video_url,
  };
}

export function messageJson(r: MessageRow, origin: string) {
  return {
    id: r.id,
    user_id: r.user_id,
    display_name: r.display_name,
    avatar_url: avatarUrl(origin, r.avatar_id),
    text: r.text,
    type: r.type,
    created_at: r.created_at,
  };
}

export const messagesJson = (db: Db, code: string, origin: string) =>
  recentMessages(db, code).map((r) => messageJson(r, origin));

export const queueJson = (db: Db, code: string) =>
  queueRows(db, code).map((r) => ({
    id: r.id,
    position: r.position,
    is_current: r.is_current === 1,
    media: {
      title: r.title,
      source_type: r.source_type,
      source_value: r.source_value,
      thumbnail_url: r.thumbnail_url,
    },
  }));
