// Pure decisions about rooms: who may enter and see a room, and whether a playback change is taken.

export const NO_RIGHT = 'Ведущий не выдал вам это право.';
export const STALE_BASE = 'Состояние комнаты уже изменилось. Попробуйте ещё раз.';
export const ROOM_LOCKED = 'Комната закрыта для новых участников.';

/**
 * How far a requested position may lie from where the room is now and still count as "the same
 * place": a viewer's player may drift this far before the room corrects it with a hard seek.
 */
export const POSITION_TOLERANCE_MS = 2000;

export interface PlaybackState {
  seq: number;
  media_epoch: number;
  is_playing: boolean;
  anchor_position_ms: number;
  /** Service-clock time of the anchor, epoch milliseconds. */
  anchor_updated_at_ms: number;
  playback_rate: number;
  last_event_id: string | null;
}

export interface PlaybackChange {
  is_playing: boolean;
  position_ms: number;
  base_seq: number;
  media_epoch: number;
  event_id: string | null;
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
): PlaybackVerdict {
  // The same change sent twice (an answer lost on the way) is applied once.
  if (change.event_id !== null && change.event_id === current.last_event_id) return { kind: 'repeat' };
  if (change.base_seq !== current.seq || change.media_epoch !== current.media_epoch) {
    return { kind: 'refuse', status: 409, detail: STALE_BASE };
  }
  const here = expectedPositionMs(current, nowMs);
  const moves = Math.abs(change.position_ms - here) > POSITION_TOLERANCE_MS;
  const toggles = change.is_playing !== current.is_playing;
  const mayMove = rights.owner || rights.can_seek;
  if ((moves && !mayMove) || (toggles && !rights.owner && !rights.can_pause)) {
    return { kind: 'refuse', status: 403, detail: NO_RIGHT };
  }
  return {
    kind: 'apply',
    is_playing: change.is_playing,
    // Without the seek right the room stays exactly where it is, drift and all.
    anchor_position_ms: mayMove ? change.position_ms : Math.round(here),
    anchor_updated_at_ms: nowMs,
  };
}

/** A locked room lets in, and shows itself to, only its host and those already inside. */
export const mayEnter = (locked: boolean, owner: boolean, member: boolean): boolean =>
  !locked || owner || member;
