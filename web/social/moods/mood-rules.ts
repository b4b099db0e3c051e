// What a mood means on screen: whether it still counts, how its end reads, what the picker starts on.
import { formatTime } from '../../kit/format';
import { isGenre, isTime, type Mood, type MoodGenre, type MoodTime } from './types';

/** How often screens that show moods look at the clock again, so a mood goes out by itself. */
export const MOOD_TICK_MS = 60_000;

/** A mood counts only while its end lies ahead. */
export function isLive(mood: Mood | null | undefined, now: number): mood is Mood {
  return !!mood && mood.expires_at > now;
}

/** "до 23:40" on the local 24-hour clock. */
export const untilText = (mood: Mood): string => `до ${formatTime(mood.expires_at)}`;

/** The local offset east of UTC in minutes: the browser counts it the other way round. */
export const tzOffsetMinutes = (at: Date = new Date()): number => -at.getTimezoneOffset() || 0;

/**
 * What the picker starts on: the current mood's genre and time when they are known ones; otherwise any
 * genre, and the night from 23:00 to 05:00, the evening the rest of the day ("now" is never guessed).
 */
export function pickerDefaults(
  current: Mood | null,
  localHour: number,
): { genre: MoodGenre; when: MoodTime } {
  const genre = current && isGenre(current.genre) ? current.genre : 'any';
  const byHour: MoodTime = localHour < 5 || localHour >= 23 ? 'night' : 'evening';
  const when = current && isTime(current.when) ? current.when : byHour;
  return { genre, when };
}
