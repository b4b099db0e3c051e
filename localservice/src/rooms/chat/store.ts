import { randomUUID } from 'node:crypto';
import type { Db } from '../../db/index.ts';
import { avatarUrl } from '../../users/index.ts';

// Room chat, and the user-safety records beside it: blocks between people and reports of content.

export interface MessageRow {
  id: string;
  user_id: string | null;
  display_name: string | null;
  avatar_id: string | null;
  text: string;
  type: string;
  wire_payload: string | null;
  reply_to_id: string | null;
  created_at: string;
}

const MESSAGES_KEPT = 200;

const WITH_AVATAR = `SELECT m.id, m.user_id, m.display_name, u.avatar_id, m.text, m.type, m.wire_payload,
  m.reply_to_id, m.created_at FROM room_messages m LEFT JOIN users u ON u.id = m.user_id`;

export function recentMessages(db: Db, code: string): MessageRow[] {
  return db
    .prepare(
      `SELECT * FROM (${WITH_AVATAR} WHERE m.room_code = ? ORDER BY m.created_at DESC, m.rowid DESC LIMIT ?)
       ORDER BY created_at`,
    )
    .all(code, MESSAGES_KEPT) as MessageRow[];
}

export function findMessage(db: Db, code: string, id: string): MessageRow | null {
  return (
    (db.prepare(`${WITH_AVATAR} WHERE m.room_code = ? AND m.id = ?`).get(code, id) as
      MessageRow | undefined) ?? null
  );
}

export interface NewMessage {
  user_id: string | null;
  display_name: string | null;
  text: string;
  type: string;
  wire_payload: unknown;
  reply_to_id: string | null;
}

export function addMessage(db: Db, code: string, m: NewMessage, at: Date): MessageRow {
  const id = randomUUID();
  const wire =
    m.wire_payload === null || m.wire_payload === undefined ? null : JSON.stringify(m.wire_payload);
  db.prepare(
    `INSERT INTO room_messages (id, room_code, user_id, display_name, text, type, wire_payload, reply_to_id,
       created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(id, code, m.user_id, m.display_name, m.text, m.type, wire, m.reply_to_id, at.toISOString());
  return findMessage(db, code, id)!;
}

export const addSystemMessage = (
  db: Db,
  code: string,
  text: string,
  at: Date,
  wirePayload: Record<string, unknown> | null = null,
): MessageRow =>
  addMessage(
    db,
    code,
    { user_id: null, display_name: null, text, type: 'system', wire_payload: wirePayload, reply_to_id: null },
    at,
  );

export function messageJson(r: MessageRow, origin: string) {
  return {
    id: r.id,
    user_id: r.user_id,
    display_name: r.display_name,
    avatar_url: avatarUrl(origin, r.avatar_id),
    text: r.text,
    type: r.type,
    wire_payload: r.wire_payload === null ? null : (JSON.parse(r.wire_payload) as unknown),
    reply_to_id: r.reply_to_id,
    created_at: r.created_at,
  };
}

export type MessageJson = ReturnType<typeof messageJson>;

export const messagesJson = (db: Db, code: string, origin: string) =>
  recentMessages(db, code).map((r) => messageJson(r, origin));

// Blocks: one person no longer sees another's content.

export interface BlockedRow {
  id: string;
  name: string | null;
  username: string | null;
  avatar_id: string | null;
  created_at: string;
}

export function blockedBy(db: Db, userId: string): BlockedRow[] {
  return db
    .prepare(
      `SELECT u.id, u.name, u.username, u.avatar_id, b.created_at FROM user_blocks b
       JOIN users u ON u.id = b.blocked_id WHERE b.user_id = ? ORDER BY b.created_at DESC, u.id`,
    )
    .all(userId) as BlockedRow[];
}

export function block(db: Db, userId: string, blockedId: string, at: Date): void {
  db.prepare('INSERT OR IGNORE INTO user_blocks (user_id, blocked_id, created_at) VALUES (?, ?, ?)').run(
    userId,
    blockedId,
    at.toISOString(),
  );
}

export function unblock(db: Db, userId: string, blockedId: string): void {
  db.prepare('DELETE FROM user_blocks WHERE user_id = ? AND blocked_id = ?').run(userId, blockedId);
}

// Reports: kept for moderators; one per person and thing, the latest reason winning.

export interface Report {
  reporter_id: string;
  target_type: string;
  target_id: string;
  /** Where the thing lives when its id alone does not say (the room of a room message). */
  context_id: string | null;
  reason: string | null;
}

export function fileReport(db: Db, r: Report, at: Date): void {
  db.prepare(
    `INSERT INTO reports (reporter_id, target_type, target_id, context_id, reason, created_at)
     VALUES (?, ?, ?, ?, ?, ?)
     ON CONFLICT(reporter_id, target_type, target_id) DO UPDATE SET reason = excluded.reason,
       context_id = excluded.context_id, created_at = excluded.created_at`,
  ).run(r.reporter_id, r.target_type, r.target_id, r.context_id, r.reason, at.toISOString());
}
