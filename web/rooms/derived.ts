// Values the room's screens compute from the room state: where the video is now, which link plays,
// and what the user may do.
import type { PlaybackOp } from './api';
import { serverClock, type ServerClock } from './clock';
import type { Participant } from './people/records';
import type { PlaybackState } from './sync/records';
import type { Room } from './types';

/** Position the room is at now, in seconds, on the service's clock. */
export function expectedPosition(p: PlaybackState, clock: ServerClock = serverClock): number {
  if (!p.is_playing) return p.anchor_position_ms / 1000;
  const elapsed = Math.max(0, clock.serverNow() - p.anchor_updated_at_ms);
  return (p.anchor_position_ms + elapsed * (p.playback_rate || 1)) / 1000;
}

/** The link the room plays: the state's, else the current media's, else the room's own. */
export function roomMediaLink(room: Room | null, playback: PlaybackState | null): string | null {
  return playback?.video_url || room?.current_media?.source_value || room?.video_url || null;
}

const mine = (participants: Participant[], userId: string | undefined) =>
  participants.find((p) => p.user_id === userId);

export function canChangeVideo(room: Room, participants: Participant[], userId: string | undefined): boolean {
  return room.owner_id === userId || mine(participants, userId)?.can_change_video === true;
}

export function canControl(
  room: Room,
  participants: Participant[],
  userId: string | undefined,
  op: PlaybackOp,
): boolean {
  if (room.owner_id === userId) return true;
  const p = mine(participants, userId);
  return op === 'seek' ? p?.can_seek === true : p?.can_pause === true;
}
