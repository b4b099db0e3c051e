// The room's playback state as the service numbers it, checked before use: a state without its
// number, anchor or play state is refused.
import { isObj, numOf, textOf } from '../types';

export interface PlaybackState {
  seq: number;
  media_epoch: number;
  is_playing: boolean;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
  playback_rate: number;
  video_url: string | null;
}

export function parsePlayback(v: unknown): PlaybackState | null {
  if (!isObj(v)) return null;
  const seq = numOf(v.seq);
  const anchor = numOf(v.anchor_position_ms);
  const at = numOf(v.anchor_updated_at_ms);
  if (seq === null || anchor === null || at === null || typeof v.is_playing !== 'boolean') return null;
  const rate = numOf(v.playback_rate);
  return {
    seq,
    media_epoch: numOf(v.media_epoch) ?? 0,
    is_playing: v.is_playing,
    anchor_position_ms: anchor,
    anchor_updated_at_ms: at,
    playback_rate: rate !== null && rate > 0 ? rate : 1,
    video_url: textOf(v.video_url),
  };
}
