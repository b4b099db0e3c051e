// Tells the service how long the room's current video is, once per video while the app runs; the
// player is the only one that knows, and every viewer's player would otherwise say it again.
import { RoomApi } from '../api';
import type { Room } from '../types';

const LONGEST_S = 86_400;

export type DurationReport = (room: Room | null, seconds: number) => void;

export function createDurationReport(api: Pick<typeof RoomApi, 'reportDuration'>): DurationReport {
  const reported = new Set<string>();
  return (room, seconds) => {
    const mediaId = room?.current_media?.id;
    if (!room || !mediaId || !Number.isFinite(seconds) || seconds < 1 || seconds > LONGEST_S) return;
    if (reported.has(mediaId)) return;
    reported.add(mediaId);
    // A failed report may be tried again by a later one.
    api.reportDuration(room.room_code, mediaId, Math.round(seconds)).catch(() => reported.delete(mediaId));
  };
}

export const reportDuration = createDurationReport(RoomApi);
