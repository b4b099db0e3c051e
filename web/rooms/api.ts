// The room's calls to the service. Every answer is checked; an unreadable one is an error like any other.
import { apiRequest, fetchBlob } from '../core/api';
import { parseMessage, type RoomMessage } from './chat/records';
import type { NewRoom } from './create/records';
import { parseEvening, type Evening } from './evening/records';
import { parseWatchVerdict, type WatchVerdict } from './leave/records';
import { parseParticipant, type Participant } from './people/records';
import {
  parseCurrentFilm,
  parseQueueItem,
  type CurrentFilm,
  type NewQueueItem,
  type QueueItem,
} from './playlist/records';
import { parsePlayback, type PlaybackState } from './sync/records';
import { isObj, parseList, parseRoom, type Room } from './types';
import { parseVoiceToken, type VoiceToken } from './voice/records';

export type PlaybackOp = 'play' | 'pause' | 'seek';

export interface PlaybackChange {
  is_playing: boolean;
  position_seconds: number;
  op: PlaybackOp;
  base_seq: number;
  media_epoch: number;
}

export interface OutgoingMessage {
  text: string;
  reply_to_id?: string;
  wire_payload?: Record<string, unknown>;
}

const enc = encodeURIComponent;
const room = (code: string) => `rooms/${enc(code)}`;

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

const participants = (v: unknown) => checked(parseList(v, parseParticipant));
const queue = (v: unknown) => checked(parseList(v, parseQueueItem));
/** What the host's operations answer: the participant list, or the room. */
const participantsOrRoom = (v: unknown): Participant[] | Room =>
  checked(parseList(v, parseParticipant) ?? parseRoom(v));

export const RoomApi = {
  async listPublic(q = '', n = 40): Promise<Room[]> {
    const path = `rooms/public?q=${enc(q)}&joinable_only=false&active_only=false&limit=${n}&offset=0`;
    return checked(parseList(await apiRequest('GET', path), parseRoom));
  },
  async create(body: NewRoom): Promise<Room> {
    return checked(parseRoom(await apiRequest('POST', 'rooms', body)));
  },
  async get(code: string): Promise<Room> {
    return checked(parseRoom(await apiRequest('GET', room(code))));
  },
  async deleteRoom(code: string): Promise<void> {
    await apiRequest('DELETE', room(code));
  },
  async join(code: string, displayName: string, avatarUrl: string | null): Promise<Participant[]> {
    const body: Record<string, string> = { display_name: displayName };
    if (avatarUrl) body.avatar_url = avatarUrl;
    return participants(await apiRequest('POST', `${room(code)}/participants`, body));
  },
  async participants(code: string): Promise<Participant[]> {
    return participants(await apiRequest('GET', `${room(code)}/participants`));
  },
  async leave(code: string, userId: string): Promise<void> {
    await apiRequest('DELETE', `${room(code)}/participants/${enc(userId)}`);
  },
  async messages(code: string): Promise<RoomMessage[]> {
    return checked(parseList(await apiRequest('GET', `${room(code)}/messages`), parseMessage));
  },
  async send(code: string, message: OutgoingMessage): Promise<RoomMessage[]> {
    const body = { ...message, type: 'user' };
    return checked(parseList(await apiRequest('POST', `${room(code)}/messages`, body), parseMessage));
  },
  async reportMessage(code: string, messageId: string): Promise<void> {
    await apiRequest('POST', `${room(code)}/messages/${enc(messageId)}/report`, { reason: null });
  },
  async playback(code: string): Promise<PlaybackState> {
    return checked(parsePlayback(await apiRequest('GET', `${room(code)}/playback`)));
  },
  async updatePlayback(code: string, change: PlaybackChange): Promise<PlaybackState> {
    const body = { ...change, event_id: crypto.randomUUID() };
    return checked(parsePlayback(await apiRequest('POST', `${room(code)}/playback`, body)));
  },
  async setPermissions(
    code: string,
    userId: string,
    perms: { can_seek: boolean; can_pause: boolean; can_change_video: boolean },
  ): Promise<Participant[] | Room> {
    const path = `${room(code)}/participants/${enc(userId)}/permissions`;
    return participantsOrRoom(await apiRequest('PATCH', path, perms));
  },
  async transferOwner(code: string, userId: string): Promise<Participant[] | Room> {
    const body = { new_owner_user_id: userId };
    return participantsOrRoom(await apiRequest('PATCH', `${room(code)}/owner`, body));
  },
  async setClosed(code: string, isClosed: boolean): Promise<Participant[] | Room> {
    return participantsOrRoom(await apiRequest('PATCH', `${room(code)}/close`, { is_closed: isClosed }));
  },
  async setDescription(code: string, description: string): Promise<Participant[] | Room> {
    const body = { description };
    return participantsOrRoom(await apiRequest('PATCH', `${room(code)}/description`, body));
  },
  async banUser(code: string, userId: string): Promise<Participant[] | Room> {
    const body = { user_id: userId };
    return participantsOrRoom(await apiRequest('POST', `${room(code)}/blocked-users`, body));
  },
  async muteVoice(code: string, userId: string): Promise<boolean> {
    const res = await apiRequest('POST', `${room(code)}/participants/${enc(userId)}/voice-mute`);
    return checked(isObj(res) && typeof res.muted === 'boolean' ? res.muted : null);
  },
  async voiceToken(code: string): Promise<VoiceToken> {
    // A 503 here is the voice server away, not the service: it must not read as the service down.
    const answer = await apiRequest('GET', `${room(code)}/voice-token`, undefined, { ownBackend: true });
    return checked(parseVoiceToken(answer));
  },
  async queue(code: string): Promise<QueueItem[]> {
    return queue(await apiRequest('GET', `${room(code)}/queue`));
  },
  async enqueue(code: string, item: NewQueueItem): Promise<QueueItem[]> {
    return queue(await apiRequest('POST', `${room(code)}/queue`, item));
  },
  async queueRemove(code: string, itemId: string): Promise<QueueItem[]> {
    return queue(await apiRequest('DELETE', `${room(code)}/queue/${enc(itemId)}`));
  },
  async queueReorder(code: string, itemId: string, targetPosition: number): Promise<QueueItem[]> {
    const body = { item_id: itemId, target_position: targetPosition };
    return queue(await apiRequest('POST', `${room(code)}/queue/reorder`, body));
  },
  async currentFilm(code: string): Promise<CurrentFilm> {
    return checked(parseCurrentFilm(await apiRequest('GET', `${room(code)}/current-film`)));
  },
  async setCurrentFilm(code: string, filmId: string | null): Promise<CurrentFilm> {
    const res = await apiRequest('PUT', `${room(code)}/current-film`, { film_id: filmId });
    return checked(parseCurrentFilm(res));
  },
  async reportDuration(code: string, mediaId: string, seconds: number): Promise<void> {
    const path = `${room(code)}/media/${enc(mediaId)}/duration`;
    await apiRequest('POST', path, { duration_seconds: seconds });
  },
  async watchVerdict(code: string): Promise<WatchVerdict> {
    return checked(parseWatchVerdict(await apiRequest('GET', `${room(code)}/watch-verdict`)));
  },
  async setWatched(filmId: string, watched: boolean): Promise<void> {
    await apiRequest('POST', `films/${enc(filmId)}/watched`, { watched });
  },
  /** The last evening, or null when there is none. */
  async latestEvening(): Promise<Evening | null> {
    return parseEvening(await apiRequest('GET', 'evenings/latest'));
  },
  eveningCard(eveningId: string): Promise<Blob | null> {
    return fetchBlob(`evenings/${enc(eveningId)}/card.jpg?format=story`);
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
  async block(userId: string): Promise<void> {
    await apiRequest('POST', `users/${enc(userId)}/block`);
  },
  async reportRoom(roomId: string, reason: string): Promise<void> {
    await apiRequest('POST', 'reports', { target_type: 'room', target_id: roomId, reason });
  },
};
