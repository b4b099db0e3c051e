// Pure rules of friends: when a mood goes out, its sentence, and how people are matched by name or tag.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  MOOD_GENRES,
  MOOD_TIMES,
  moodExpiry,
  moodText,
  personMatch,
  type MoodGenre,
  type MoodTime,
} from '../../src/friends/rules.ts';

describe('mood expiry', () => {
  // [now (UTC), offset east of UTC in minutes, genre, when, expected expiry (UTC), why]
  const cases: [string, number, MoodGenre, MoodTime, string, string][] = [
    ['2026-03-10T10:00Z', 180, 'comedy', 'now', '2026-03-10T12:00Z', 'now: one sitting'],
    ['2026-03-10T10:00Z', 180, 'series', 'now', '2026-03-10T13:00Z', 'series sit longer'],
    ['2026-03-10T10:00Z', 180, 'documentary', 'now', '2026-03-10T11:30Z', 'documentaries are short'],
    ['2026-03-10T10:00Z', 180, 'comedy', 'evening', '2026-03-10T20:00Z', 'evening: 23:00 local'],
    ['2026-03-10T10:00Z', 180, 'comedy', 'night', '2026-03-11T02:00Z', 'night: next 05:00 local'],
    ['2026-03-10T19:30Z', 180, 'comedy', 'evening', '2026-03-10T21:30Z', '22:30: a sitting past 23:00'],
    ['2026-03-10T20:30Z', 180, 'drama', 'evening', '2026-03-10T22:30Z', 'evening said at night is now'],
    ['2026-03-10T20:30Z', 180, 'drama', 'night', '2026-03-11T02:00Z', '23:30: this night'],
    ['2026-03-10T23:00Z', 180, 'horror', 'night', '2026-03-11T02:00Z', '02:00 local: 05:00 today'],
    ['2026-03-11T01:30Z', 180, 'series', 'night', '2026-03-11T04:30Z', '04:30: a sitting past 05:00'],
    ['2026-03-10T15:00Z', -300, 'anime', 'evening', '2026-03-11T04:00Z', 'west of UTC'],
    ['2026-03-10T10:00Z', 840, 'any', 'night', '2026-03-10T15:00Z', 'local date ahead of UTC'],
  ];
  for (const [now, tz, genre, when, expected, why] of cases) {
    it(`${why}: ${genre} ${when} at ${now} ${tz >= 0 ? '+' : ''}${tz}`, () => {
      assert.equal(
        moodExpiry(genre, when, tz, new Date(now)).toISOString(),
        new Date(expected).toISOString(),
      );
    });
  }

  it('has every mood out by the next morning and never before one sitting', () => {
    const HOUR = 3_600_000;
    for (let hour = 0; hour < 24; hour++) {
      const now = new Date(Date.UTC(2026, 2, 10, hour - 3)); // Moscow `hour`:00
      // 08:00 Moscow after the coming night: its 05:00 and the longest sitting.
      const morning = Date.UTC(2026, 2, hour < 5 ? 10 : 11, 5 - 3) + 3 * HOUR;
      for (const genre of MOOD_GENRES) {
        for (const when of MOOD_TIMES) {
          const ends = moodExpiry(genre, when, 180, now).getTime();
          assert.ok(ends - now.getTime() >= 1.5 * HOUR, `${hour}:00 ${genre} ${when}`);
          assert.ok(ends <= morning, `${hour}:00 ${genre} ${when}: ${new Date(ends).toISOString()}`);
        }
      }
    }
  });
});

describe('mood sentence', () => {
  it('says what and when, in Russian, differently for every choice', () => {
    assert.equal(moodText('comedy', 'evening'), 'Хочу посмотреть комедию сегодня вечером');
    assert.equal(moodText('any', 'now'), 'Хочу посмотреть что-нибудь прямо сейчас');
    assert.equal(moodText('horror', 'night'), 'Хочу посмотреть хоррор сегодня ночью');
    const all = MOOD_GENRES.flatMap((g) => MOOD_TIMES.map((w) => moodText(g, w)));
    assert.equal(new Set(all).size, MOOD_GENRES.length * MOOD_TIMES.length);
    for (const text of all) assert.match(text, /^Хочу посмотреть [а-яё-]+ [а-яё ]+$/);
  });
});

describe('finding people', () => {
  // [query, name, tag, rank: 0 exact tag, 1 starts with, 2 contains, null no match]
  const cases: [string, string | null, string | null, number | null][] = [
    ['anya', 'Аня', 'anya', 0],
    ['ANYA', 'Аня', 'anya', 0],
    ['@Anya', 'Аня', 'anya', 0],
    ['an', 'Аня', 'anya', 1],
    ['ан', 'Аня', 'anya', 1],
    ['АН', 'Аня', 'anya', 1],
    ['ня', 'Аня', 'anya', 2],
    ['@ня', 'Аня', 'anya', null],
    ['@ny', 'Аня', 'anya', 2],
    ['алена', 'Алёна', null, 1],
    ['АЛЁНА', 'Алена', null, 1],
    ['ёна', 'Алёна', 'alyona', 2],
    ['  лиз ', 'Лиза', 'liza', 1],
    ['xyz', 'Аня', 'anya', null],
    ['', 'Аня', 'anya', null],
    ['@', 'Аня', 'anya', null],
    ['аня', null, null, null],
  ];
  for (const [q, name, tag, rank] of cases) {
    it(`${JSON.stringify(q)} against ${name ?? '—'} @${tag ?? '—'}`, () => {
      assert.equal(personMatch(q, name, tag), rank);
    });
  }
});
