import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../playlist/records';
import type { RoomMessage } from './records';
import { foldChat } from './chat-view';
import { encoded } from './codec';
import {
  addSuggestion,
  groupRows,
  momentLabel,
  playlistSuggestions,
  pollToLaunch,
  replyPreview,
  restoreDraft,
  tallyPoll,
  typingLine,
} from './panel-logic';

let n = 0;
const msg = (user: string | null, text: string, extra: Partial<RoomMessage> = {}): RoomMessage => ({
  id: `m${++n}`,
  user_id: user,
  display_name: user ? `Имя ${user}` : null,
  avatar_url: null,
  text,
  type: 'user',
  created_at: `2026-01-01T00:00:${String(n % 60).padStart(2, '0')}Z`,
  ...extra,
});

describe('groups of bubbles', () => {
  it('runs one author together; system lines and polls break runs', () => {
    n = 0;
    const history = [
      msg('a', '1'),
      msg('a', '2'),
      msg('b', '3'),
      msg(null, 'Марк вошёл', { type: 'system' }),
      msg('b', '4'),
      msg('b', encoded.poll({ a: 'c', q: '?', o: ['x', 'y'] }).text),
      msg('b', '5'),
      // The type in any case: still the service's lines, never a run of one author.
      msg(null, 'Лиза заходит в комнату', { type: 'System' }),
      msg(null, 'Тимур заходит в комнату', { type: 'SYSTEM' }),
    ];
    const places = groupRows(foldChat(history, new Set()).chat);
    expect(places.map((p) => `${+p.first}${+p.last}`)).toEqual([
      '10',
      '01',
      '11',
      '11',
      '11',
      '11',
      '11',
      '11',
      '11',
    ]);
  });
});

describe('texts', () => {
  it.each([
    [[], null],
    [['Аня'], 'Аня печатает…'],
    [['Аня', 'Марк'], 'Аня и Марк печатают…'],
    [['Аня', 'Марк', 'Лиза', 'Тимур'], 'Аня и ещё 3 печатают…'],
  ])('typing %j', (names, line) => expect(typingLine(names)).toBe(line));

  it.each([
    [0, '0:00'],
    [59.5, '1:00'],
    [83.4, '1:23'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
    [-3, '0:00'],
    [NaN, '0:00'],
  ])('moment %s is %s', (s, label) => expect(momentLabel(s)).toBe(label));
});

describe('a failed send', () => {
  it.each([
    ['an empty box gets the text back', '', 'привет', 'привет'],
    ['a blank box counts as empty', '  \n', 'привет', 'привет'],
    ['what was typed meanwhile stays, after the unsent text', 'и ещё', 'привет', 'привет\nи ещё'],
  ])('%s', (_n, current, failed, box) => expect(restoreDraft(current, failed)).toBe(box));
});

describe('reply previews', () => {
  const mask = (t: string) => t.replace('дурак', '*****');
  it('names the author ("Вы" for the user) and says what the message was', () => {
    n = 0;
    const history = [
      msg('me', 'ты дурак'),
      msg('u2', encoded.poll({ a: 'c', q: '?', o: ['x', 'y'] }).text),
      msg('u3', encoded.moment(5, ' ').text, { display_name: ' ' }),
      msg('u4', encoded.timedReaction(5, '🔥').text),
    ];
    const view = foldChat(history, new Set());
    expect(history.map((m) => replyPreview(m, view, 'me', mask))).toEqual([
      { author: 'Вы', text: 'ты *****' },
      { author: 'Имя u2', text: 'Голосование' },
      { author: 'Участник', text: 'Сообщение' },
      { author: 'Имя u4', text: 'Сообщение' },
    ]);
  });
});

describe('poll tallies', () => {
  const poll = (votes: [string, number][], closed = false) => ({
    id: 'p',
    creatorId: 'h',
    question: '?',
    options: ['А', 'Б', 'В'],
    votes: new Map(votes),
    closed,
  });
  it('counts, shares, the own choice and the winner once closed', () => {
    const open = tallyPoll(
      poll([
        ['a', 1],
        ['b', 2],
        ['me', 2],
        ['c', 1],
      ]),
      'me',
    );
    expect(open).toEqual({ voters: 4, counts: [0, 2, 2], shares: [0, 0.5, 0.5], mine: 2, winner: null });
    // A tie goes to the first option with the most.
    expect(
      tallyPoll(
        poll(
          [
            ['a', 2],
            ['b', 1],
          ],
          true,
        ),
        null,
      ).winner,
    ).toBe(1);
    expect(
      tallyPoll(
        poll(
          [
            ['a', 2],
            ['b', 2],
          ],
          true,
        ),
        null,
      ).winner,
    ).toBe(2);
    expect(tallyPoll(poll([], true), 'me')).toMatchObject({ winner: null, mine: null, shares: [0, 0, 0] });
  });
});

describe('the poll composer', () => {
  const item = (title: string, current = false): QueueItem => ({
    id: title,
    position: 0,
    is_current: current,
    media: {
      title,
      source_type: 'direct' as QueueItem['media']['source_type'],
      source_value: '',
      thumbnail_url: null,
    },
  });

  it('offers up to 8 distinct titles that are neither playing nor chosen', () => {
    const queue = [item('Сейчас', true), item(' Дюна '), item('дюна'), item(''), item('Алиса')];
    for (let i = 0; i < 10; i++) queue.push(item(`Фильм ${i}`));
    expect(playlistSuggestions(queue, ['алиса', ''])).toEqual([
      'Дюна',
      'Фильм 0',
      'Фильм 1',
      'Фильм 2',
      'Фильм 3',
      'Фильм 4',
      'Фильм 5',
      'Фильм 6',
    ]);
  });

  it.each([
    ['fills the first empty option', ['А', '', ''], ['А', 'Т', '']],
    ['adds one while fewer than 6', ['А', 'Б'], ['А', 'Б', 'Т']],
    ['changes nothing at 6', ['1', '2', '3', '4', '5', '6'], ['1', '2', '3', '4', '5', '6']],
  ])('a picked title %s', (_n, options, after) => expect(addSuggestion(options, 'Т')).toEqual(after));

  it.each([
    ['question and two options', ' Что? ', [' А ', '', 'Б'], { q: 'Что?', o: ['А', 'Б'] }],
    ['a blank question', '  ', ['А', 'Б'], null],
    ['one option', 'Что?', ['А', ' '], null],
  ])('launches with %s', (_n, q, o, out) => expect(pollToLaunch(q, o)).toEqual(out));
});
