import type { Db } from '../db/index.ts';
import { findRoom, mayUseRoom } from './room/index.ts';
import { standing } from './people/index.ts';

// What other features may use of the rooms: finding a room, its current video and film, and what the
// rooms do for the people features.

export {
  currentItem,
  filmBinding,
  makeRoomFilm,
  queueItem,
  type FilmCatalogue,
  type QueueRow,
} from './media/index.ts';
export { participantCount } from './people/index.ts';
export { findRoom, getRoom, type RoomsForPeople } from './room/index.ts';
export type { WatchLog } from './watch/index.ts';

/** Whether a user may use a room now (by the rule the room routes apply). */
export function mayUseRoomNow(db: Db, code: string, userId: string): boolean {
  const room = findRoom(db, code);
  return room !== null && mayUseRoom(standing(db, room, userId));
}
