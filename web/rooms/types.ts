// Room records as the service sends them, checked before use: a record that lacks what identifies
// it is refused, optional fields fall back to safe values.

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

export interface Participant {
  id: string;
  user_id: string;
  display_name: string;
  avatar_url: string | null;
  joined_at: string;
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

/** The three rights the host gives a participant. */
export interface Permissions {
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

export interface PlaybackState {
  seq: number;
  media_epoch: number;
  is_playing: boolean;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
  playback_rate: number;
  video_url: string | null;
}

export interface RoomMessage {
  id: string;
  user_id: string | null;
  display_name: string | null;
  avatar_url: string | null;
  text: string;
  type: string;
  wire_payload?: unknown;
  reply_to_id?: string | null;
  created_at: string;
}

export interface QueueItem {
  id: string;
  position: number;
  is_current: boolean;
  media: { title: string; source_type: SourceType; source_value: string; thumbnail_url: string | null };
}

export interface Film {
  id: string;
  title: string;
  poster_url: string | null;
  release_year: number | null;
}

export interface CurrentFilm {
  film: Film | null;
  match_source: string | null;
  media_id: string | null;
  season_number: number | null;
  episode_number: number | null;
}

type Obj = Record<string, unknown>;
export const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const id = (v: unknown): string | null =>
  typeof v === 'string' && v ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null;
const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

const SOURCE_TYPES: readonly string[] = [
  'direct_url',
  'vk_video',
  'rutube_video',
  'youtube_video',
  'yandex_video',
  'unknown',
];
const sourceType = (v: unknown): SourceType =>
  SOURCE_TYPES.includes(v as string) ? (v as SourceType) : 'unknown';

function parseMedia(v: unknown): RoomMedia | null {
  if (!isObj(v)) return null;
  return {
    id: id(v.id) ?? '',
    source_type: sourceType(v.source_type),
    source_value: text(v.source_value) ?? '',
    title: text(v.title),
    thumbnail_url: text(v.thumbnail_url),
  };
}

export function parseRoom(v: unknown): Room | null {
  if (!isObj(v)) return null;
  const code = text(v.room_code)?.trim();
  if (!code) return null;
  const room: Room = {
    room_id: id(v.room_id) ?? code,
    room_code: code.toUpperCase(),
    room_name: text(v.room_name) ?? '',
    description: text(v.description),
    owner_id: id(v.owner_id) ?? '',
    is_locked: v.is_locked === true,
    is_public: v.is_public === true,
    current_media: parseMedia(v.current_media),
    video_url: text(v.video_url),
    playback_source: text(v.playback_source) ?? 'direct',
  };
  const count = num(v.participants_count);
  if (count !== null) room.participants_count = count;
  return room;
}

export function parseParticipant(v: unknown): Participant | null {
  if (!isObj(v)) return null;
  const userId = id(v.user_id);
  if (!userId) return null;
  return {
    id: id(v.id) ?? userId,
    user_id: userId,
    display_name: text(v.display_name) ?? '',
    avatar_url: text(v.avatar_url),
    joined_at: text(v.joined_at) ?? '',
    can_seek: v.can_seek === true,
    can_pause: v.can_pause === true,
    can_change_video: v.can_change_video === true,
  };
}

export function parsePlayback(v: unknown): PlaybackState | null {
  if (!isObj(v)) return null;
  const seq = num(v.seq);
  const anchor = num(v.anchor_position_ms);
  const at = num(v.anchor_updated_at_ms);
  if (seq === null || anchor === null || at === null || typeof v.is_playing !== 'boolean') return null;
  const rate = num(v.playback_rate);
  return {
    seq,
    media_epoch: num(v.media_epoch) ?? 0,
    is_playing: v.is_playing,
    anchor_position_ms: anchor,
    anchor_updated_at_ms: at,
    playback_rate: rate !== null && rate > 0 ? rate : 1,
    video_url: text(v.video_url),
  };
}

export function parseMessage(v: unknown): RoomMessage | null {
  if (!isObj(v)) return null;
  const mid = id(v.id);
  if (!mid) return null;
  const msg: RoomMessage = {
    id: mid,
    user_id: id(v.user_id),
    display_name: text(v.display_name),
    avatar_url: text(v.avatar_url),
    text: text(v.text) ?? '',
    type: text(v.type) ?? 'user',
    created_at: text(v.created_at) ?? '',
  };
  if (v.wire_payload !== undefined) msg.wire_payload = v.wire_payload;
  if (v.reply_to_id !== undefined) msg.reply_to_id = id(v.reply_to_id);
  return msg;
}

export function parseQueueItem(v: unknown): QueueItem | null {
  if (!isObj(v)) return null;
  const qid = id(v.id);
  const position = num(v.position);
  if (!qid || position === null) return null;
  const m = isObj(v.media) ? v.media : {};
  return {
    id: qid,
    position,
    is_current: v.is_current === true,
    media: {
      title: text(m.title) ?? '',
      source_type: sourceType(m.source_type),
      source_value: text(m.source_value) ?? '',
      thumbnail_url: text(m.thumbnail_url),
    },
  };
}

export function parseCurrentFilm(v: unknown): CurrentFilm | null {
  if (!isObj(v)) return null;
  let film: Film | null = null;
  if (isObj(v.film) && id(v.film.id)) {
    film = {
      id: id(v.film.id)!,
      title: text(v.film.title) ?? '',
      poster_url: text(v.film.poster_url),
      release_year: num(v.film.release_year),
    };
  }
  return {
    film,
    match_source: text(v.match_source),
    media_id: id(v.media_id),
    season_number: num(v.season_number),
    episode_number: num(v.episode_number),
  };
}

/** A list answer: non-lists give null, unreadable items are left out. */
export function parseList<T>(v: unknown, item: (x: unknown) => T | null): T[] | null {
  if (!Array.isArray(v)) return null;
  return v.map(item).filter((x): x is T => x !== null);
}

export const byPosition = (items: QueueItem[]): QueueItem[] =>
  [...items].sort((a, b) => a.position - b.position);

/** What a new room is made from (the create page's choices). */
export interface NewRoom {
  room_name: string;
  description: string | null;
  playback_source: string;
  video_url: string;
  video_title: string;
  video_thumbnail_url: string | null;
  is_public: boolean;
}

/** A video for the playlist. */
export interface NewQueueItem {
  title: string;
  source_type: SourceType;
  source_value: string;
  thumbnail_url: string | null;
}

export interface VoiceToken {
  url: string;
  token: string;
}

export interface WatchVerdict {
  verdict: string;
  film: { id: string; title: string; poster_url: string | null } | null;
  completion: number | null;
  largest_gap_seconds: number | null;
}

export interface Evening {
  id: string;
  started_at: string;
}

export function parseVoiceToken(v: unknown): VoiceToken | null {
  if (!isObj(v)) return null;
  const url = text(v.url);
  const token = text(v.token);
  return url && token ? { url, token } : null;
}

export function parseWatchVerdict(v: unknown): WatchVerdict | null {
  if (!isObj(v)) return null;
  const filmId = isObj(v.film) ? id(v.film.id) : null;
  return {
    verdict: text(v.verdict) ?? '',
    film:
      isObj(v.film) && filmId
        ? { id: filmId, title: text(v.film.title) ?? '', poster_url: text(v.film.poster_url) }
        : null,
    completion: num(v.completion),
    largest_gap_seconds: num(v.largest_gap_seconds),
  };
}

export function parseEvening(v: unknown): Evening | null {
  if (!isObj(v)) return null;
  const eid = id(v.id);
  const started = text(v.started_at);
  return eid && started ? { id: eid, started_at: started } : null;
}
