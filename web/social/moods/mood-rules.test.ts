import { describe, expect, it } from 'vitest';
import { isLive, pickerDefaults, tzOffsetMinutes, untilText } from './mood-rules';
import { parseMood, parseMoods, type Mood } from './types';

const mood = (over: Partial<Mood> = {}): Mood => ({
  genre: 'horror',
  when: 'night',
  text: 'Хочу посмотреть хоррор ночью',
  expires_at: Date.parse('2030-05-01T21:40:00'),
  can_invite: true,
  ...over,
});

describe('picker defaults', () => {
  it.each<[string, number, string]>([
    ['23:30', 23, 'night'],
    ['14:00', 14, 'evening'],
    ['04:59', 4, 'night'],
    ['05:00', 5, 'evening'],
    ['22:59', 22, 'evening'],
    ['00:10', 0, 'night'],
  ])('without a mood, at %s the time is %s', (_clock, hour, when) => {
    expect(pickerDefaults(null, hour)).toEqual({ genre: 'any', when });
  });

  it('starts on the current mood, and on the defaults for what it does not know', () => {
    expect(pickerDefaults(mood({ genre: 'drama', when: 'now' }), 14)).toEqual({
      genre: 'drama',
      when: 'now',
    });
    expect(pickerDefaults(mood({ genre: null, when: null }), 23)).toEqual({ genre: 'any', when: 'night' });
  });
});

describe('live test and end text', () => {
  const end = Date.parse('2030-05-01T21:40:00');
  it.each<[string, Mood | null, number, boolean]>([
    ['no mood', null, end - 1, false],
    ['before its end', mood(), end - 1, true],
    ['at its end', mood(), end, false],
    ['after its end', mood(), end + 60_000, false],
  ])('%s: live is %s', (_what, m, now, live) => {
    expect(isLive(m, now)).toBe(live);
  });

  it('reads the end on the local 24-hour clock', () => {
    expect(untilText(mood({ expires_at: Date.parse('2030-05-01T09:05:00') }))).toBe('до 09:05');
    expect(untilText(mood())).toBe('до 21:40');
  });

  it.each([
    [-180, 180],
    [300, -300],
    [0, 0],
  ])('a browser offset of %i is %i minutes east of UTC', (browser, east) => {
    const at = Object.assign(new Date(), { getTimezoneOffset: () => browser });
    expect(tzOffsetMinutes(at)).toBe(east);
  });
});

describe('mood records', () => {
  const raw = {
    genre: 'comedy',
    when: 'evening',
    text: 'Хочу\u202e комедию',
    expires_at: '2030-05-01T18:00:00Z',
    room_code: 'ABC123',
    can_invite: true,
  };

  it('keeps what can be shown and cleans the text', () => {
    expect(parseMood(raw)).toEqual({
      genre: 'comedy',
      when: 'evening',
      text: 'Хочу комедию',
      expires_at: Date.parse('2030-05-01T18:00:00Z'),
      room_code: 'ABC123',
      can_invite: true,
    });
    expect(parseMood({ ...raw, genre: 'western', room_code: '<b>', can_invite: 'yes' })).toMatchObject({
      genre: null,
      can_invite: false,
    });
    expect(parseMood({ ...raw, room_code: '../x' })).not.toHaveProperty('room_code');
  });

  it.each([
    ['an unreadable end', { expires_at: 'soon' }],
    ['an end beyond any date', { expires_at: '+275760-09-14T00:00:00.000Z' }],
    ['no text', { text: '  ' }],
  ])('drops a mood with %s', (_what, over) => {
    expect(parseMood({ ...raw, ...over })).toBeNull();
  });

  it('drops one bad friend, keeps the rest, and lists a person once', () => {
    const friend = (id: unknown, m: unknown = raw) => ({ user: { id, name: String(id) }, mood: m });
    const answer = parseMoods({
      mine: null,
      friends: [
        friend('a'),
        friend(null),
        friend('b', { ...raw, expires_at: 'x' }),
        friend('c'),
        friend('a'),
      ],
    });
    expect(answer?.friends.map((f) => f.user.id)).toEqual(['a', 'c']);
    expect(parseMoods([])).toBeNull();
  });
});
