import { describe, expect, it } from 'vitest';
import { parseWipeCounts, type WipeCounts } from './types';
import { wipeSummary } from './wipe-summary';

const none: WipeCounts = {
  posts: 0,
  comments: 0,
  ratings: 0,
  rooms: 0,
  room_messages: 0,
  reactions: 0,
  watch_sessions: 0,
};

describe('activity wipe summary', () => {
  it.each<[Partial<WipeCounts>, string]>([
    [{ posts: 1 }, 'Удалено: 1 пост.'],
    [{ posts: 3, comments: 2 }, 'Удалено: 3 поста, 2 комментария.'],
    [{ ratings: 11, rooms: 21 }, 'Удалено: 11 оценок, 21 комната.'],
    [{ room_messages: 14, comments: 112 }, 'Удалено: 112 комментариев, 14 сообщений.'],
    [
      { posts: 5, ratings: 22, rooms: 104, room_messages: 101 },
      'Удалено: 5 постов, 22 оценки, 104 комнаты, 101 сообщение.',
    ],
    [{ comments: 1, reactions: 9 }, 'Удалено: 1 комментарий.'],
    [{ reactions: 4 }, 'Удалены лайки, закладки и история просмотров.'],
    [{ watch_sessions: 1 }, 'Удалены лайки, закладки и история просмотров.'],
    [{}, 'Удалять было нечего — активности не было.'],
  ])('%o → %s', (counts, text) => {
    expect(wipeSummary({ ...none, ...counts })).toBe(text);
  });

  it('takes an odd or missing count as none, and only an object as an answer', () => {
    expect(
      parseWipeCounts({ posts: 2, comments: -1, ratings: 1.5, rooms: '3', room_messages: Infinity }),
    ).toEqual({
      ...none,
      posts: 2,
    });
    expect(parseWipeCounts(null)).toBeNull();
  });
});
