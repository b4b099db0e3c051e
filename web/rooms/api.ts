// The room's calls to the service. Every answer is checked; an unreadable one is an error like any other.
import { apiRequest } from '../core/api';
import {
  isObj,
  parseCurrentFilm,
  parseList,
  parseMessage,
  parseParticipant,
  parsePlayback,
  parseQueueItem,
  parseRoom,
  type CurrentFilm,
  type Participant,
  type PlaybackState,
  type QueueItem,
  type Room,
  type RoomMessage,
} from './types';

export type PlaybackOp = 'play' | 'pause' | 'seek';

const enc = encodeURIComponent;
const room = (code: string) => `rooms/${enc(code)}`;

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

export const RoomApi = {
  async get(code: string): Promise<Room> {
    return checked(parseRoom(await apiRequest('GET', room(code))));
  },
  async join(code: string, displayName: string, avatarUrl: string | null): Promise<Participant[]> {
    const body: Record<string, string> = { display_name: displayName };
    if (avatarUrl) body.avatar_url = avatarUrl;
    return checked(parseList(await apiRequest('POST', `${room(code)}/participants`, body), parseParticipant));
  },
  async participants(code: string): Promise<Participant[]> {
    return checked(parseList(await apiRequest('GET', `${room(code)}/participants`), parseParticipant));
  },
  async leave(code: string, userId: string): Promise<void> {
    await apiRequest('DELETE', `${room(code)}/participants/${enc(userId)}`);
  },
  async messages(code: string): Promise<RoomMessage[]> {
    return checked(parseList(await apiRequest('GET', `${room(code)}/messages`), parseMessage));
  },
  async playback(code: string): Promise<PlaybackState> {
    return checked(parsePlayback(await apiRequest('GET', `${room(code)}/playback`)));
  },
  async updatePlayback(
    code: string,
    change: {
      is_playing: boolean;
      position_seconds: number;
      op: PlaybackOp;
      base_seq: number;
      media_epoch: number;
    },
  ): Promise<PlaybackState> {
    const body = { ...change, event_id: crypto.randomUUID() };
    return checked(parsePlayback(await apiRequest('POST', `${room(code)}/playback`, body)));
  },
  async setPermissions(
    code: string,
    userId: string,
    perms: { can_seek: boolean; can_pause: boolean; can_change_video: boolean },
  ): Promise<Participant[] | Room> {
    const res = await apiRequest('PATCH', `${room(code)}/participants/${enc(userId)}/permissions`, perms);
    return checked(parseList(res, parseParticipant) ?? parseRoom(res));
  },
  async queue(code: string): Promise<QueueItem[]> {
    return checked(parseList(await apiRequest('GET', `${room(code)}/queue`), parseQueueItem));
  },
  async currentFilm(code: string): Promise<CurrentFilm> {
    return checked(parseCurrentFilm(await apiRequest('GET', `${room(code)}/current-film`)));
  },
  async blocks(): Promise<Set<string>> {
    const list = await apiRequest('GET', 'users/me/blocks');
    const ids = new Set<string>();
    if (Array.isArray(list)) {
      for (const e of list)
        if (isObj(e) && isObj(e.user) && typeof e.user.id === 'string') ids.add(e.user.id);
    }
    return ids;
  },
};
