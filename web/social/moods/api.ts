// The service calls of watch moods. Every answer is checked; an unreadable one fails like any other error.
import { apiRequest } from '../../core/api';
import { isObj } from '../people';
import {
  parseMood,
  parseMoods,
  parseRoomCode,
  type Mood,
  type MoodGenre,
  type MoodsAnswer,
  type MoodTime,
} from './types';

export interface MoodsApi {
  load(): Promise<MoodsAnswer>;
  /** `tzOffsetMinutes` is the local offset east of UTC (+180 for UTC+3). */
  set(genre: MoodGenre, when: MoodTime, tzOffsetMinutes: number): Promise<Mood>;
  clear(): Promise<void>;
  /** The room the invitation opened. */
  invite(userId: string): Promise<string>;
}

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

export const moodsApi: MoodsApi = {
  async load() {
    return checked(parseMoods(await apiRequest('GET', 'users/me/friends/watch-moods')));
  },
  async set(genre, when, tzOffsetMinutes) {
    const body = { genre, when, tz_offset_minutes: tzOffsetMinutes };
    return checked(parseMood(await apiRequest('PUT', 'users/me/watch-mood', body)));
  },
  async clear() {
    await apiRequest('DELETE', 'users/me/watch-mood');
  },
  async invite(userId) {
    const answer = await apiRequest('POST', `users/${encodeURIComponent(userId)}/watch-mood/invite`);
    return checked(isObj(answer) ? parseRoomCode(answer.room_code) : null);
  },
};
