// Friendship records and now-watching entries as the service sends them, checked before use. A record
// that cannot be shown safely is dropped on its own; the rest of a list stays.
import {
  cleanId,
  cleanText,
  isObj,
  listOf,
  parseUserSummary,
  pictureUrl,
  wholeIn,
  type UserSummary,
} from '../people';

export interface Friendship {
  friendship_id: string;
  /** `accepted` for a friendship; other values are pending requests. */
  status: string;
  /** `incoming` (they asked), `outgoing` (the user asked); anything else is kept as it came. */
  direction: string;
  user: UserSummary;
}

/** A record as accept and send answer it: `user` may be missing there. */
export type FriendshipAnswer = Omit<Friendship, 'user'> & { user: UserSummary | null };

const word = (v: unknown): string => (typeof v === 'string' && /^[a-z_]{1,32}$/.test(v) ? v : '');

export function parseFriendshipAnswer(v: unknown): FriendshipAnswer | null {
  if (!isObj(v)) return null;
  const id = cleanId(v.friendship_id);
  if (!id) return null;
  return {
    friendship_id: id,
    status: word(v.status),
    direction: word(v.direction),
    user: v.user === undefined || v.user === null ? null : parseUserSummary(v.user),
  };
}

/** A listed record: without a readable person it cannot be shown. */
export function parseFriendship(v: unknown): Friendship | null {
  const f = parseFriendshipAnswer(v);
  return f && f.user ? { ...f, user: f.user } : null;
}

export const parseFriendships = (v: unknown): Friendship[] | null => listOf(v, parseFriendship);

/** Search hits come as {`user`}. */
export const parseUserHits = (v: unknown): UserSummary[] | null =>
  listOf(v, (hit) => (isObj(hit) ? parseUserSummary(hit.user) : null));

export interface CoWatcher {
  user_id: string;
  name: string | null;
  avatar_url: string | null;
}

export interface NowWatching {
  room_code: string;
  room_name: string;
  /** Empty while the room has not chosen. */
  media_title: string;
  co_watchers: CoWatcher[];
  co_watchers_total: number;
  is_joinable: boolean;
}

export interface NowWatchingEntry {
  user: UserSummary;
  now_watching: NowWatching;
}

/** A room holds at most this many people; a larger count is not believed. */
export const ROOM_PEOPLE_MAX = 10_000;
const CO_WATCHERS_MAX = 50;

const ROOM_CODE = /^[A-Za-z0-9_-]{1,32}$/;

function parseCoWatcher(v: unknown): CoWatcher | null {
  if (!isObj(v)) return null;
  const id = cleanId(v.user_id);
  return id
    ? { user_id: id, name: cleanText(v.name, 64) || null, avatar_url: pictureUrl(v.avatar_url) }
    : null;
}

export function parseNowWatchingEntry(v: unknown): NowWatchingEntry | null {
  if (!isObj(v) || !isObj(v.now_watching)) return null;
  const user = parseUserSummary(v.user);
  const nw = v.now_watching;
  const code = typeof nw.room_code === 'string' && ROOM_CODE.test(nw.room_code) ? nw.room_code : null;
  if (!user || !code) return null;
  const coWatchers = (listOf(nw.co_watchers, parseCoWatcher) ?? []).slice(0, CO_WATCHERS_MAX);
  const total = wholeIn(nw.co_watchers_total, 0, ROOM_PEOPLE_MAX);
  return {
    user,
    now_watching: {
      room_code: code,
      room_name: cleanText(nw.room_name, 80) ?? '',
      media_title: cleanText(nw.media_title, 160) ?? '',
      co_watchers: coWatchers,
      // An unreadable count claims nobody beyond those listed (and the friend).
      co_watchers_total: total ?? coWatchers.length + 1,
      is_joinable: nw.is_joinable === true,
    },
  };
}

export const parseNowWatching = (v: unknown): NowWatchingEntry[] | null => listOf(v, parseNowWatchingEntry);
