import { describe, expect, it } from 'vitest';
import type { Room, SourceType } from '../types';
import { cleanCode, codeToJoin, roomTitle, shownRooms, viewersText, type RoomFilter } from './list-rules';

const room = (
  code: string,
  over: Partial<Room> = {},
  media?: { type: SourceType; title?: string },
): Room => ({
  room_id: code,
  room_code: code,
  room_name: `Комната ${code}`,
  description: null,
  owner_id: 'u',
  is_locked: false,
  is_public: true,
  current_media: media
    ? { id: 'm', source_type: media.type, source_value: '', title: media.title ?? null, thumbnail_url: null }
    : null,
  video_url: null,
  playback_source: 'direct',
  ...over,
});

const rooms = [
  room('VK1', { playback_source: 'vk' }),
  room('RT1', {}, { type: 'rutube_video', title: 'Закат над морем' }),
  room('YT1', { video_url: 'https://youtu.be/abc' }),
  room('YA1', {}, { type: 'yandex_video' }),
  room('DR1', { room_name: 'Вечер', description: 'Смотрим Старое кино' }, { type: 'direct_url' }),
  // A file named after a site is still a plain link.
  room('DR2', { video_url: 'https://cdn.example.org/rutube-intro.mp4' }),
];

describe('shownRooms', () => {
  it.each<[RoomFilter, string, string[]]>([
    ['all', '', ['VK1', 'RT1', 'YT1', 'YA1', 'DR1', 'DR2']],
    ['vk_video', '', ['VK1']],
    ['rutube_video', '', ['RT1']],
    // YouTube and Yandex rooms only show under "Все".
    ['direct_url', '', ['DR1', 'DR2']],
    ['all', '  закат ', ['RT1']],
    ['all', 'старое', ['DR1']],
    ['all', 'yt1', ['YT1']],
    ['all', 'вечер', ['DR1']],
    ['rutube_video', 'вечер', []],
  ])('%s / %j', (filter, search, codes) => {
    expect(shownRooms(rooms, filter, search).map((r) => r.room_code)).toEqual(codes);
  });
});

describe('the code field', () => {
  it.each([
    ['#kino9', '#KINO9', 'KINO9'],
    ['  #ab12  ', '  #AB12  ', 'AB12'],
    ['##x', '##X', '#X'],
    ['abcdefghijklmnopqrs', 'ABCDEFGHIJKLMNOP', 'ABCDEFGHIJKLMNOP'],
    ['   ', '   ', ''],
    ['#', '#', ''],
  ])('%j shows %j and joins %j', (typed, shown, joined) => {
    expect(cleanCode(typed)).toBe(shown);
    expect(codeToJoin(cleanCode(typed))).toBe(joined);
  });
});

describe('card texts', () => {
  it.each([
    [undefined, '1 зритель'],
    [0, '1 зритель'],
    [3, '3 зрителя'],
    [11, '11 зрителей'],
    [21, '21 зритель'],
  ])('%s viewers read %s', (count, text) => {
    expect(viewersText(count)).toBe(text);
  });

  it('names a room by its trimmed name, else by its code', () => {
    expect(roomTitle({ room_name: '  Кино  ', room_code: 'K1' })).toBe('Кино');
    expect(roomTitle({ room_name: '   ', room_code: 'K1' })).toBe('Комната K1');
  });
});
