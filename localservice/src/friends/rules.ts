// Pure decisions about friends: moods (their sentence and when they go out), and finding people by name or tag.

export const MOOD_GENRES = [
  'any',
  'comedy',
  'horror',
  'thriller',
  'action',
  'drama',
  'romance',
  'scifi',
  'fantasy',
  'animation',
  'anime',
  'documentary',
  'series',
] as const;
export type MoodGenre = (typeof MOOD_GENRES)[number];
export const MOOD_TIMES = ['now', 'evening', 'night'] as const;
export type MoodTime = (typeof MOOD_TIMES)[number];

/** What is wanted, as the object of "Хочу посмотреть …". */
const GENRE_OBJECT: Record<MoodGenre, string> = {
  any: 'что-нибудь',
  comedy: 'комедию',
  horror: 'хоррор',
  thriller: 'триллер',
  action: 'боевик',
  drama: 'драму',
  romance: 'мелодраму',
  scifi: 'фантастику',
  fantasy: 'фэнтези',
  animation: 'мультфильм',
  anime: 'аниме',
  documentary: 'документалку',
  series: 'сериал',
};

const TIME_WORDS: Record<MoodTime, string> = {
  now: 'прямо сейчас',
  evening: 'сегодня вечером',
  night: 'сегодня ночью',
};

/** The sentence friends see. */
export const moodText = (genre: MoodGenre, when: MoodTime): string =>
  `Хочу посмотреть ${GENRE_OBJECT[genre]} ${TIME_WORDS[when]}`;

const HOUR_MS = 3_600_000;

/** How long one sitting of the genre takes: a mood stays at least this long after it is set. */
export function sittingMs(genre: MoodGenre): number {
  if (genre === 'series') return 3 * HOUR_MS;
  if (genre === 'animation' || genre === 'documentary') return 1.5 * HOUR_MS;
  return 2 * HOUR_MS;
}

/** The evening lasts until 23:00 local time; the night from then until 05:00. */
export const EVENING_ENDS_HOUR = 23;
export const NIGHT_ENDS_HOUR = 5;

/**
 * When a mood goes out: at the end of the part of the day it names (local time, from the offset east of
 * UTC), and never before one sitting of its genre from now. "Evening" said at night means now; "now"
 * lasts one sitting. So every mood has gone out by the next morning.
 */
export function moodExpiry(genre: MoodGenre, when: MoodTime, tzOffsetMinutes: number, now: Date): Date {
  const offsetMs = tzOffsetMinutes * 60_000;
  const localMs = now.getTime() + offsetMs;
  const local = new Date(localMs);
  const midnight = Date.UTC(local.getUTCFullYear(), local.getUTCMonth(), local.getUTCDate());
  const hour = (localMs - midnight) / HOUR_MS;
  const night = hour < NIGHT_ENDS_HOUR || hour >= EVENING_ENDS_HOUR;
  let partEnds = localMs;
  if (when === 'evening' && !night) partEnds = midnight + EVENING_ENDS_HOUR * HOUR_MS;
  if (when === 'night') {
    partEnds = midnight + (hour < NIGHT_ENDS_HOUR ? NIGHT_ENDS_HOUR : 24 + NIGHT_ENDS_HOUR) * HOUR_MS;
  }
  return new Date(Math.max(partEnds, localMs + sittingMs(genre)) - offsetMs);
}

/** Text as search compares it: any case, ё read as е. */
export const foldForSearch = (s: string): string =>
  s.normalize('NFC').toLocaleLowerCase('ru-RU').replace(/ё/g, 'е');

/**
 * How well a person matches a search: 0 their tag exactly, 1 a name or tag starting with it, 2 one
 * containing it; null for no match. A query starting with "@" looks at tags only.
 */
export function personMatch(query: string, name: string | null, tag: string | null): number | null {
  const q = query.trim();
  const tagsOnly = q.startsWith('@');
  const needle = foldForSearch(tagsOnly ? q.slice(1).trim() : q);
  if (!needle) return null;
  const fields = [tag ? foldForSearch(tag) : '', tagsOnly || !name ? '' : foldForSearch(name)];
  if (fields[0] === needle) return 0;
  if (fields.some((f) => f.startsWith(needle))) return 1;
  if (fields.some((f) => f.includes(needle))) return 2;
  return null;
}

/** A person's name as others read it: the name, else the tag, else a stand-in word. */
export const displayName = (name: string | null, tag: string | null): string =>
  name?.trim() || tag?.trim() || 'Участник';

/** The name of the room a mood invitation opens, within the room name's 100 characters. */
export function togetherRoomName(inviter: string, invitee: string): string {
  const name = `${inviter} и ${invitee}`;
  const points = [...name];
  return points.length <= 100 ? name : `${points.slice(0, 99).join('')}…`;
}
