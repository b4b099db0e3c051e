import type { Db } from '../db/index.ts';
import { mayUseRoom } from './room/rules.ts';
import { findRoom, standing } from './room/store.ts';

// What other features may use of the rooms: finding a room, its callers and its current video.

export { bindFilm, currentItem, filmBinding, queueItem, type QueueRow } from './media/store.ts';
export { host, insider } from './room/access.ts';
export { findRoom, getRoom, participantCount } from './room/store.ts';
export type { WatchLog } from './watch/log.ts';

/** Whether a user may use a room now (by the rule the room routes apply). */
export function mayUseRoomNow(db: Db, code: string, userId: string): boolean {
  const room = findRoom(db, code);
  return room !== null && mayUseRoom(standing(db, room, userId));
}
