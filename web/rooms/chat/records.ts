// A chat message as the service sends it, checked before use; what its text means is the codec's.
import { idOf, isObj, textOf } from '../types';

export interface RoomMessage {
  id: string;
  user_id: string | null;
  display_name: string | null;
  avatar_url: string | null;
  text: string;
  type: string;
  wire_payload?: unknown;
  reply_to_id?: string | null;
  created_at: string;
}

export function parseMessage(v: unknown): RoomMessage | null {
  if (!isObj(v)) return null;
  const mid = idOf(v.id);
  if (!mid) return null;
  const msg: RoomMessage = {
    id: mid,
    user_id: idOf(v.user_id),
    display_name: textOf(v.display_name),
    avatar_url: textOf(v.avatar_url),
    text: textOf(v.text) ?? '',
    type: textOf(v.type) ?? 'user',
    created_at: textOf(v.created_at) ?? '',
  };
  if (v.wire_payload !== undefined) msg.wire_payload = v.wire_payload;
  if (v.reply_to_id !== undefined) msg.reply_to_id = idOf(v.reply_to_id);
  return msg;
}
