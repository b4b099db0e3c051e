// What the rooms section shows: the filter chips and search over the listed rooms, the code field's
// clean-up, and the texts of a room card.
import { pluralRu } from '../../kit/format';
import { roomSourceType } from '../players/links';
import type { Room } from '../types';

export type RoomFilter = 'all' | 'vk_video' | 'rutube_video' | 'direct_url';

export const ROOM_FILTERS: readonly { id: RoomFilter; label: string }[] = [
  { id: 'all', label: 'Все' },
  { id: 'vk_video', label: 'VK Видео' },
  { id: 'rutube_video', label: 'Rutube' },
  { id: 'direct_url', label: 'Ссылки' },
];

export const CODE_MAX = 16;

/** The rooms that pass the chip and contain the search text in their name, code, description or video title. */
export function shownRooms(rooms: readonly Room[], filter: RoomFilter, search: string): Room[] {
  const needle = search.trim().toLowerCase();
  return rooms.filter((room) => {
    if (filter !== 'all' && roomSourceType(room) !== filter) return false;
    if (!needle) return true;
    const fields = [room.room_name, room.room_code, room.description, room.current_media?.title];
    return fields.some((f) => (f ?? '').toLowerCase().includes(needle));
  });
}

/** The code field as typed: upper case, at most 16 characters. */
export const cleanCode = (text: string): string => [...text.toUpperCase()].slice(0, CODE_MAX).join('');

/** The code to join: trimmed, without one leading "#". */
export const codeToJoin = (text: string): string => text.trim().replace(/^#/, '');

export const roomTitle = (room: Pick<Room, 'room_name' | 'room_code'>): string =>
  room.room_name.trim() || `Комната ${room.room_code}`;

export function viewersText(count: number | undefined): string {
  const n = Math.max(count ?? 0, 1);
  return `${n} ${pluralRu(n, 'зритель', 'зрителя', 'зрителей')}`;
}
