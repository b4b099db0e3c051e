// Another person as lists, messages and posts carry them, checked before use.
import { cleanId, cleanTag, cleanText, isObj, pictureUrl } from './checks';

export interface UserSummary {
  id: string;
  name: string | null;
  /** Shown after "@"; null when missing or not a tag. */
  username: string | null;
  avatar_url: string | null;
}

export const NAME_MAX = 64;

/** A person record: without an id it is unreadable (null); the rest falls back to nothing shown. */
export function parseUserSummary(v: unknown): UserSummary | null {
  if (!isObj(v)) return null;
  const id = cleanId(v.id);
  if (!id) return null;
  return {
    id,
    name: cleanText(v.name, NAME_MAX) || null,
    username: cleanTag(v.username),
    avatar_url: pictureUrl(v.avatar_url),
  };
}
