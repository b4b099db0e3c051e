import { currentUser } from '../../users/index.ts';
import type { Db } from '../../db/index.ts';
import { badRequest, HttpError } from '../../http-errors.ts';
import type { UserRow } from '../../users/index.ts';
import { roomCode } from '../../validators.ts';
import { parseWebLink } from '../media/index.ts';
import { membership, standing, type ParticipantRow } from '../people/index.ts';
import type { RoomRow, Standing } from '../types.ts';
import { entryRefusal, HOST_ONLY, mayUseRoom, NOT_INSIDE } from './rules.ts';
import { getRoom } from './store.ts';

// Who is calling about which room, and the refusals every room call shares.

export interface RoomCaller {
  user: UserRow;
  room: RoomRow;
  member: ParticipantRow | null;
  standing: Standing;
}

export type CodeRequest = { params: { code: string }; user: UserRow | null };

/** The room named in the path (404 when there is none) and where the caller stands towards it. */
export function caller(db: Db, req: CodeRequest): RoomCaller {
  const user = currentUser(req);
  const room = getRoom(db, roomCode(req.params.code));
  return { user, room, member: membership(db, room.code, user.id), standing: standing(db, room, user.id) };
}

/** A caller who may look at the room and join it. */
export function entrant(db: Db, req: CodeRequest): RoomCaller {
  const c = caller(db, req);
  const refusal = entryRefusal(c.room.is_locked === 1, c.standing);
  if (refusal) throw new HttpError(403, refusal);
  return c;
}

/** A caller inside the room (or its host). */
export function insider(db: Db, req: CodeRequest): RoomCaller {
  const c = caller(db, req);
  if (!mayUseRoom(c.standing)) throw new HttpError(403, NOT_INSIDE);
  return c;
}

/** The room's host. */
export function host(db: Db, req: CodeRequest, refusal = HOST_ONLY): RoomCaller {
  const c = caller(db, req);
  if (!c.standing.owner) throw new HttpError(403, refusal);
  return c;
}

/** The name a participant goes by in the room. */
export const nameInRoom = (member: ParticipantRow | null, accountName: string | null): string =>
  member?.display_name || member?.user_name || accountName || 'Участник';

/** A picture link given by a client: http(s) or nothing, since others' pages will load it. */
export function pictureLink(raw: string | null | undefined): string | null {
  if (raw === null || raw === undefined || raw.trim() === '') return null;
  const url = parseWebLink(raw);
  if (!url) throw badRequest('Ссылка на картинку должна начинаться с http:// или https://.');
  return url.href;
}
