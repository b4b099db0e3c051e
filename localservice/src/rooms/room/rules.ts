import { createHmac } from 'node:crypto';
import { checkDisplayName, type NameCheck } from '../../validators.ts';
import type { Standing } from '../types.ts';

// Pure decisions about rooms: who may enter, see and use a room, which open rooms a caller is shown,
// their names and codes, and voice grants.

export type { Standing };

export const ROOM_LOCKED = 'Комната закрыта для новых участников.';
export const ROOM_BANNED = 'Ведущий заблокировал вас в этой комнате.';
export const NOT_INSIDE = 'Сначала войдите в комнату.';
export const HOST_ONLY = 'Это может сделать только ведущий.';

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
