// A participant as the service sends it, checked before use.
import { idOf, isObj, textOf } from '../types';

export interface Participant {
  id: string;
  user_id: string;
  display_name: string;
  avatar_url: string | null;
  joined_at: string;
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

export function parseParticipant(v: unknown): Participant | null {
  if (!isObj(v)) return null;
  const userId = idOf(v.user_id);
  if (!userId) return null;
  return {
    id: idOf(v.id) ?? userId,
    user_id: userId,
    display_name: textOf(v.display_name) ?? '',
    avatar_url: textOf(v.avatar_url),
    joined_at: textOf(v.joined_at) ?? '',
    can_seek: v.can_seek === true,
    can_pause: v.can_pause === true,
    can_change_video: v.can_change_video === true,
  };
}
