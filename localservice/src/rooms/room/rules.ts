import { createHmac } from 'node:crypto';
import { checkDisplayName, type NameCheck } from '../../validators.ts';

// Pure decisions about rooms: who may enter, see and use a room, which open rooms a caller is shown,
// whether a playback change is taken, when a video has played to its end, and voice grants.

export const NO_RIGHT = 'Ведущий не выдал вам это право.';
export const STALE_BASE = 'Состояние комнаты уже изменилось. Попробуйте ещё раз.';
export const ROOM_LOCKED = 'Комната закрыта для новых участников.';
export const ROOM_BANNED = 'Ведущий заблокировал вас в этой комнате.';
export const NOT_INSIDE = 'Сначала войдите в комнату.';
export const HOST_ONLY = 'Это может сделать только ведущий.';
export const PLAYLIST_RIGHT = 'Менять плейлист может ведущий или тот, кому он дал право на смену видео.';

/**
 * How far a requested position may lie from where the room is now and still count as "the same
 * place": a viewer's player may drift this far before the room corrects it with a hard seek.
 */
export const POSITION_TOLERANCE_MS = 2000;

/** How many applied event ids a room remembers, so that a late repeat is still recognised. */
export const EVENT_WINDOW = 256;

export interface PlaybackState {
  seq: number;
  media_epoch: number;
  is_playing: boolean;
  anchor_position_ms: number;
  /** Service-clock time of the anchor, epoch milliseconds. */
  anchor_updated_at_ms: number;
  playback_rate: number;
}

export interface PlaybackChange {
  is_playing: boolean;
  position_ms: number;
  base_seq: number;
  media_epoch: number;
  /** The change's event id is among those the room has already applied. */
  applied_before: boolean;
}

export interface PlaybackRights {
  owner: boolean;
  can_seek: boolean;
  can_pause: boolean;
}

export type PlaybackVerdict =
  | { kind: 'repeat' }
  | { kind: 'refuse'; status: 403 | 409; detail: string }
  | { kind: 'apply'; is_playing: boolean; anchor_position_ms: number; anchor_updated_at_ms: number };

/** Where the room's video is at `nowMs` on the service clock. */
export function expectedPositionMs(state: PlaybackState, nowMs: number): number {
  if (!state.is_playing) return state.anchor_position_ms;
  return state.anchor_position_ms + Math.max(0, nowMs - state.anchor_updated_at_ms) * state.playback_rate;
}

/**
 * Judges a change by what it does, not by the name the client gave it: moving the position needs
 * the seek right, starting or stopping needs the pause right. The host may do everything.
 */
export function judgePlaybackChange(
  current: PlaybackState,
  change: PlaybackChange,
  rights: PlaybackRights,
  nowMs: number,
  durationMs: number | null = null,
): PlaybackVerdict {
  // The same change sent twice (an answer lost on the way) is applied once.
  if (change.applied_before) return { kind: 'repeat' };
  if (change.base_seq !== current.seq || change.media_epoch !== current.media_epoch) {
    return { kind: 'refuse', status: 409, detail: STALE_BASE };
  }
  // Nothing is anchored past a known end: such a room would only keep ending on every client.
  const end = durationMs !== null && durationMs > 0 ? durationMs : Number.POSITIVE_INFINITY;
  const here = Math.min(expectedPositionMs(current, nowMs), end);
  const asked = Math.min(change.position_ms, end);
  const moves = Math.abs(asked - here) > POSITION_TOLERANCE_MS;
  const toggles = change.is_playing !== current.is_playing;
  const mayMove = rights.owner || rights.can_seek;
  if ((moves && !mayMove) || (toggles && !rights.owner && !rights.can_pause)) {
    return { kind: 'refuse', status: 403, detail: NO_RIGHT };
  }
  return {
    kind: 'apply',
    is_playing: change.is_playing,
    // Without the seek right the room stays exactly where it is, drift and all.
    anchor_position_ms: mayMove ? asked : Math.round(here),
    anchor_updated_at_ms: nowMs,
  };
}

/** Where a caller stands towards a room. */
export interface Standing {
  owner: boolean;
  member: boolean;
  banned: boolean;
}

/**
 * Whether the caller may look at a room and join it: a ban shuts the door for good, a lock shuts
 * it for everyone but the host and those already inside. Answers the refusal, or null.
 */
export function entryRefusal(locked: boolean, s: Standing): string | null {
  if (s.banned && !s.owner) return ROOM_BANNED;
  if (locked && !s.owner && !s.member) return ROOM_LOCKED;
  return null;
}

export interface ListingQuery {
  q: string;
  joinableOnly: boolean;
  activeOnly: boolean;
  limit: number;
  offset: number;
}

export interface Listable {
  code: string;
  name: string;
  description: string | null;
  media_title: string | null;
  is_locked: number;
  host_id: string | null;
  participants_count: number;
  caller_member: number;
  caller_banned: number;
}

/**
 * The page of open rooms a caller asked for, from all open rooms in their order: a search in the
 * name, code, description or video title (any case), only rooms the caller may enter now, only
 * rooms with people in them.
 */
export function publicListing<T extends Listable>(
  rooms: readonly T[],
  q: ListingQuery,
  callerId: string,
): T[] {
  const needle = q.q.trim().toLowerCase();
  const found = rooms.filter((r) => {
    const text = [r.name, r.code, r.description ?? '', r.media_title ?? ''].join('\n').toLowerCase();
    if (needle && !text.includes(needle)) return false;
    const owner = r.host_id === callerId;
    if (
      q.joinableOnly &&
      entryRefusal(r.is_locked === 1, { owner, member: false, banned: r.caller_banned === 1 })
    ) {
      return false;
    }
    return !q.activeOnly || r.participants_count > 0;
  });
  return found.slice(q.offset, q.offset + q.limit);
}

/** Room data (messages, playback, the channel) is for those inside and the host. */
export const mayUseRoom = (s: Standing): boolean => s.owner || (s.member && !s.banned);

/** The playlist is the host's, and of whoever the host gave the right to change the video. */
export const mayChangeVideo = (owner: boolean, canChangeVideo: boolean): boolean => owner || canChangeVideo;

/**
 * When the current video will have played to its end, on the service clock; null while that cannot
 * happen (no known duration, or paused before the end). A paused room already at the end is due now.
 */
export function advanceDueAt(state: PlaybackState, durationMs: number | null, nowMs: number): number | null {
  if (durationMs === null || durationMs <= 0) return null;
  if (!state.is_playing) return state.anchor_position_ms >= durationMs ? nowMs : null;
  const rate = state.playback_rate > 0 ? state.playback_rate : 1;
  return state.anchor_updated_at_ms + Math.max(0, durationMs - state.anchor_position_ms) / rate;
}

const length = (s: string): number => [...s].length;

export const ROOM_NAME_MAX = 100;
export const DESCRIPTION_MAX = 280;

/** A room's description: trimmed, empty meaning none, at most 280 characters (code points). */
export function checkDescription(raw: string | null): { ok: true; value: string | null } | { ok: false } {
  const value = raw?.trim() ?? '';
  if (length(value) > DESCRIPTION_MAX) return { ok: false };
  return { ok: true, value: value || null };
}

/**
 * A room's name, shown to everyone in lists, invitations and cards: held to the rules of display
 * names (no control or direction characters, not invisible, not posing as the service), 1 to 100
 * characters as a reader counts them.
 */
export const checkRoomName = (raw: string): NameCheck =>
  checkDisplayName(raw, { min: 1, max: ROOM_NAME_MAX, rule: 'Название комнаты — от 1 до 100 символов.' });

// Codes people read out to each other: no 0/O or 1/I to mix up.
const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const NEW_CODE_LENGTH = 6;

/** A room code from random bytes (one byte per character). */
export function codeFromBytes(bytes: Uint8Array): string {
  return Array.from(bytes.subarray(0, NEW_CODE_LENGTH), (b) => CODE_ALPHABET[b % CODE_ALPHABET.length]).join(
    '',
  );
}

export const VOICE_TOKEN_TTL_S = 6 * 3600;

export interface VoiceGrant {
  /** The participant's identity on the voice server: the user id. */
  identity: string;
  name: string;
  room: string;
  nowS: number;
  /** Names the sign-in the token was asked with, so that ending that sign-in ends the token. */
  session: string;
}

/**
 * A voice server access token: a JWT signed with HS256, carrying the identity and a grant to join,
 * speak in and listen to the one room, as voice servers of this kind read them.
 */
export function voiceToken(grant: VoiceGrant, apiKey: string, secret: string): string {
  const part = (v: object) => Buffer.from(JSON.stringify(v)).toString('base64url');
  const head = part({ alg: 'HS256', typ: 'JWT' });
  const body = part({
    iss: apiKey,
    sub: grant.identity,
    name: grant.name,
    nbf: grant.nowS,
    exp: grant.nowS + VOICE_TOKEN_TTL_S,
    ses: grant.session,
    video: { room: grant.room, roomJoin: true, canPublish: true, canSubscribe: true },
  });
  const sig = createHmac('sha256', secret).update(`${head}.${body}`).digest('base64url');
  return `${head}.${body}.${sig}`;
}
