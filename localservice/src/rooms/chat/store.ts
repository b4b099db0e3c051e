import { randomUUID } from 'node:crypto';
import type { Db } from '../../db/index.ts';
import { avatarUrl } from '../../users/index.ts';

// All the SQL of room chat: its messages, and the records as clients read them.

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

/** Takes a user's messages out of every room's chat; answers how many went. */
export function deleteMessagesOf(db: Db, userId: string): number {
  return db.prepare('DELETE FROM room_messages WHERE user_id = ?').run(userId).changes;
}
