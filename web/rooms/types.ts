// What every room slice shares: the room record and its media, the host's three rights, and the
// readers each slice's records are checked with. A record that lacks what identifies it is refused,
// optional fields fall back to safe values. A slice's own records live beside it (`<slice>/records.ts`).

export type SourceType =
  'direct_url' | 'vk_video' | 'rutube_video' | 'youtube_video' | 'yandex_video' | 'unknown';

export interface RoomMedia {
  id: string;
  source_type: SourceType;
  source_value: string;
  title: string | null;
  thumbnail_url: string | null;
}

export interface Room {
  room_id: string;
  room_code: string;
  room_name: string;
  description: string | null;
  owner_id: string;
  is_locked: boolean;
  is_public: boolean;
  current_media: RoomMedia | null;
  video_url: string | null;
  playback_source: string;
  participants_count?: number;
}

/** The three rights the host gives a participant. */
export interface Permissions {
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

type Obj = Record<string, unknown>;
export const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);
/** A string, else null. */
export const textOf = (v: unknown): string | null => (typeof v === 'string' ? v : null);
/** An identifier: a non-empty string, or a finite number as text; else null. */
export const idOf = (v: unknown): string | null =>
  typeof v === 'string' && v ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null;
/** A finite number, else null. */
export const numOf = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

const SOURCE_TYPES: readonly string[] = [
  'direct_url',
  'vk_video',
  'rutube_video',
  'youtube_video',
  'yandex_video',
  'unknown',
];
export const sourceType = (v: unknown): SourceType =>
  SOURCE_TYPES.includes(v as string) ? (v as SourceType) : 'unknown';

function parseMedia(v: unknown): RoomMedia | null {
  if (!isObj(v)) return null;
  return {
    id: idOf(v.id) ?? '',
    source_type: sourceType(v.source_type),
    source_value: textOf(v.source_value) ?? '',
    title: textOf(v.title),
    thumbnail_url: textOf(v.thumbnail_url),
  };
}

export function parseRoom(v: unknown): Room | null {
  if (!isObj(v)) return null;
  const code = textOf(v.room_code)?.trim();
  if (!code) return null;
  const room: Room = {
    room_id: idOf(v.room_id) ?? code,
    room_code: code.toUpperCase(),
    room_name: textOf(v.room_name) ?? '',
    description: textOf(v.description),
    owner_id: idOf(v.owner_id) ?? '',
    is_locked: v.is_locked === true,
    is_public: v.is_public === true,
    current_media: parseMedia(v.current_media),
    video_url: textOf(v.video_url),
    playback_source: textOf(v.playback_source) ?? 'direct',
  };
  const count = numOf(v.participants_count);
  if (count !== null) room.participants_count = count;
  return room;
}

/** A list answer: non-lists give null, unreadable items are left out. */
export function parseList<T>(v: unknown, item: (x: unknown) => T | null): T[] | null {
  if (!Array.isArray(v)) return null;
  return v.map(item).filter((x): x is T => x !== null);
}
