// Watch moods as the service sends them, checked before use. A mood that cannot be shown or timed is
// dropped on its own; the rest of the list stays.
import { cleanText, isObj, listOf, parseUserSummary, type UserSummary } from '../people';

export const MOOD_GENRES = [
  ['any', 'Что угодно'],
  ['comedy', 'Комедия'],
  ['horror', 'Хоррор'],
  ['thriller', 'Триллер'],
  ['action', 'Боевик'],
  ['drama', 'Драма'],
  ['romance', 'Мелодрама'],
  ['scifi', 'Фантастика'],
  ['fantasy', 'Фэнтези'],
  ['animation', 'Мультфильм'],
  ['anime', 'Аниме'],
  ['documentary', 'Документалка'],
  ['series', 'Сериал'],
] as const;

export const MOOD_TIMES = [
  ['now', 'Сейчас'],
  ['evening', 'Вечером'],
  ['night', 'Ночью'],
] as const;

export type MoodGenre = (typeof MOOD_GENRES)[number][0];
export type MoodTime = (typeof MOOD_TIMES)[number][0];

export interface Mood {
  /** Null when the service sent a genre this client does not know. */
  genre: MoodGenre | null;
  when: MoodTime | null;
  /** The sentence friends see, composed by the service. */
  text: string;
  /** When it goes out, in epoch milliseconds. */
  expires_at: number;
  /** The room an invitation opened, once there is one. */
  room_code?: string;
  can_invite: boolean;
}

export interface FriendMood {
  user: UserSummary;
  mood: Mood;
}

export interface MoodsAnswer {
  mine: Mood | null;
  friends: FriendMood[];
}

export const MOOD_TEXT_MAX = 160;
export const ROOM_CODE = /^[A-Za-z0-9_-]{1,32}$/;
// Beyond this a date cannot be formatted (and no mood lasts that long anyway).
const LATEST = 8.64e15;

const oneOf = <T extends string>(list: readonly (readonly [T, string])[], v: unknown): T | null =>
  list.find(([value]) => value === v)?.[0] ?? null;

export const isGenre = (v: unknown): v is MoodGenre => oneOf(MOOD_GENRES, v) !== null;
export const isTime = (v: unknown): v is MoodTime => oneOf(MOOD_TIMES, v) !== null;

export function parseRoomCode(v: unknown): string | null {
  return typeof v === 'string' && ROOM_CODE.test(v) ? v : null;
}

/** A mood record; without a readable end time or any text it cannot be shown and is null. */
export function parseMood(v: unknown): Mood | null {
  if (!isObj(v)) return null;
  const expires = typeof v.expires_at === 'string' ? Date.parse(v.expires_at) : NaN;
  if (!Number.isFinite(expires) || Math.abs(expires) > LATEST) return null;
  const text = cleanText(v.text, MOOD_TEXT_MAX);
  if (!text) return null;
  const code = parseRoomCode(v.room_code);
  return {
    genre: oneOf(MOOD_GENRES, v.genre),
    when: oneOf(MOOD_TIMES, v.when),
    text,
    expires_at: expires,
    ...(code ? { room_code: code } : {}),
    can_invite: v.can_invite === true,
  };
}

function parseFriendMood(v: unknown): FriendMood | null {
  if (!isObj(v)) return null;
  const user = parseUserSummary(v.user);
  const mood = parseMood(v.mood);
  return user && mood ? { user, mood } : null;
}

/** The load answer {`mine`, `friends`}; one person appears once (the first record wins). */
export function parseMoods(v: unknown): MoodsAnswer | null {
  if (!isObj(v)) return null;
  const friends = listOf(v.friends, parseFriendMood);
  if (friends === null) return null;
  const seen = new Set<string>();
  return {
    mine: parseMood(v.mine),
    friends: friends.filter((f) => !seen.has(f.user.id) && !!seen.add(f.user.id)),
  };
}
