import { randomUUID } from 'node:crypto';
import type { Db } from '../db/index.ts';
import { badRequest, HttpError, notFound } from '../http-errors.ts';
import { ROOM_CODE } from '../invites/routes.ts';
import { avatarUrl, type UserRow } from '../users/store.ts';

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

interface ParticipantRow {
  user_id: string;
  display_name: string | null;
  user_name: string | null;
  avatar_id: string | null;
  joined_at: string;
  can_seek: number;
  can_pause: number;
  can_change_video: number;
}

export interface PlaybackRow {
  seq: number;
  media_epoch: number;
  is_playing: number;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
  playback_rate: number;
  last_event_id: string | null;
}

export function roomCode(raw: string): string {
  if (!ROOM_CODE.test(raw)) throw badRequest('Код комнаты — от 3 до 16 латинских букв, цифр, «_» или «-».');
  return raw.toUpperCase();
}

export function getRoom(db: Db, code: string): RoomRow {
  const row = db.prepare('SELECT * FROM rooms WHERE code = ?').get(code) as RoomRow | undefined;
  if (!row) throw notFound('Комната не найдена.');
  return row;
}

export function membership(db: Db, code: string, userId: string): ParticipantRow | null {
  return (
    (db
      .prepare(
        `SELECT p.*, u.name AS user_name, u.avatar_id FROM room_participants p
         JOIN users u ON u.id = p.user_id WHERE p.room_code = ? AND p.user_id = ?`,
      )
      .get(code, userId) as ParticipantRow | undefined) ?? null
  );
}

export const isOwner = (room: RoomRow, user: UserRow): boolean => room.host_id === user.id;

/** Participants and the host see the room; others only while it is open to newcomers. */
export function requireMember(db: Db, room: RoomRow, user: UserRow): ParticipantRow | null {
  const member = membership(db, room.code, user.id);
  if (!member && !isOwner(room, user)) {
    throw new HttpError(403, 'Сначала войдите в комнату.');
  }
  return member;
}

export function roomJson(db: Db, room: RoomRow) {
  const epoch = playback(db, room.code).media_epoch;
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
  const rows = db
    .prepare(
      `SELECT p.*, u.name AS user_name, u.avatar_id FROM room_participants p
       JOIN users u ON u.id = p.user_id WHERE p.room_code = ? ORDER BY p.joined_at, p.user_id`,
    )
    .all(code) as ParticipantRow[];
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

/** The room's playback row, made on first use: paused at the start of the current video. */
export function playback(db: Db, code: string, nowMs = Date.now()): PlaybackRow {
  db.prepare('INSERT OR IGNORE INTO room_playback (room_code, anchor_updated_at_ms) VALUES (?, ?)').run(
    code,
    nowMs,
  );
  return db.prepare('SELECT * FROM room_playback WHERE room_code = ?').get(code) as PlaybackRow;
}

export function playbackJson(row: PlaybackRow, room: RoomRow) {
  return {
    seq: row.seq,
    media_epoch: row.media_epoch,
    is_playing: row.is_playing === 1,
    anchor_position_ms: row.anchor_position_ms,
    anchor_updated_at_ms: row.anchor_updated_at_ms,
    playback_rate: row.playback_rate,
    video_url: room.video_url,
  };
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

const MESSAGES_KEPT = 200;

export function messagesJson(db: Db, code: string, origin: string) {
  const rows = db
    .prepare(
      `SELECT * FROM (SELECT m.*, u.avatar_id FROM room_messages m LEFT JOIN users u ON u.id = m.user_id
         WHERE m.room_code = ? ORDER BY m.created_at DESC, m.rowid DESC LIMIT ?) ORDER BY created_at`,
    )
    .all(code, MESSAGES_KEPT) as MessageRow[];
  return rows.map((r) => messageJson(r, origin));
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

export function queueJson(db: Db, code: string) {
  const rows = db.prepare('SELECT * FROM room_queue WHERE room_code = ? ORDER BY position, id').all(code) as {
    id: string;
    position: number;
    is_current: number;
    title: string;
    source_type: string;
    source_value: string;
    thumbnail_url: string | null;
  }[];
  return rows.map((r) => ({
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
}
