// Who is in the room: registering on entry, the list as the channel announces it, and a fresh list
// after every system message (someone came or went). The host's rights switches send all three
// rights at once, so quick changes are made on a pending copy: the second switch builds on the first
// instead of on a list the service has not yet updated.
import { displayName } from '../../kit/format';
import { isSystemMessage } from '../chat/message-type';
import { hostOperation, ROOM_CLOSED } from '../host-operation';
import type { JoinScope, RoomFields, RoomSlice, SliceContext } from '../room-state';
import type { Permissions } from '../types';
import type { Participant } from './records';

export type Right = keyof Permissions;

export interface ParticipantsOps {
  /** Turns one right on or off, sending all three from the pending copy; the error sentence or null. */
  switchRight(userId: string, right: Right, on: boolean): Promise<string | null>;
  setPermissions(userId: string, permissions: Permissions): Promise<string | null>;
  transferOwner(userId: string): Promise<string | null>;
  kick(userId: string): Promise<string | null>;
  banFromRoom(userId: string): Promise<string | null>;
}

const rightsOf = (p: Participant | undefined): Permissions => ({
  can_seek: p?.can_seek === true,
  can_pause: p?.can_pause === true,
  can_change_video: p?.can_change_video === true,
});

/** The rights a row shows: the pending copy while a change is on its way, else the held list's. */
export const shownRights = (s: RoomFields, userId: string): Permissions =>
  s.pendingRights[userId] ?? rightsOf(s.participants.find((p) => p.user_id === userId));

export function createParticipantsSlice(ctx: SliceContext): RoomSlice<ParticipantsOps> {
  const { api } = ctx;
  // Requests on their way per user; the pending copy goes when the last one is answered.
  const inFlight = new Map<string, number>();

  function setPending(userId: string, rights: Permissions | null): void {
    const next = { ...ctx.get().pendingRights };
    if (rights) next[userId] = rights;
    else delete next[userId];
    ctx.set({ pendingRights: next });
  }

  const setPermissions: ParticipantsOps['setPermissions'] = (userId, permissions) =>
    hostOperation(ctx, 'изменить права', (code) => api.setPermissions(code, userId, permissions));

  const refresh = (scope: JoinScope) => ctx.refetch(scope, 'participants', api.participants);
  /** Gone from the list at once; a list asked for before this is out of date. */
  const drop = (userId: string) =>
    ctx.announce(
      'participants',
      ctx.get().participants.filter((p) => p.user_id !== userId),
    );

  return {
    initial: { participants: [], pendingRights: {} },
    ops: {
      async switchRight(userId, right, on) {
        const scope = ctx.held();
        const rights = { ...shownRights(ctx.get(), userId), [right]: on };
        if (!scope) return ROOM_CLOSED;
        const key = `${scope.g}:${userId}`;
        setPending(userId, rights);
        inFlight.set(key, (inFlight.get(key) ?? 0) + 1);
        const result = await setPermissions(userId, rights);
        const left = (inFlight.get(key) ?? 1) - 1;
        if (left > 0) inFlight.set(key, left);
        else inFlight.delete(key);
        // Once nothing is on its way, the list (the answer or a later announcement) is the truth again.
        if (left === 0 && scope.current()) setPending(userId, null);
        return result;
      },
      setPermissions,
      transferOwner: (userId) =>
        hostOperation(ctx, 'передать роль ведущего', (code) => api.transferOwner(code, userId)),
      kick: (userId) =>
        hostOperation(
          ctx,
          'исключить участника',
          (code) => api.leave(code, userId),
          () => drop(userId),
        ),
      banFromRoom: (userId) =>
        hostOperation(
          ctx,
          'заблокировать участника',
          (code) => api.banUser(code, userId),
          () => drop(userId),
        ),
    },

    frames: {
      ROOM_PARTICIPANTS_UPDATED: ({ participants }) => ctx.announce('participants', participants),
      ROOM_MESSAGE_CREATED: ({ message }, scope) => {
        if (isSystemMessage(message)) refresh(scope);
      },
    },

    async enter(scope) {
      const user = ctx.me();
      const ticket = ctx.ticket('participants');
      try {
        const list = await api.join(scope.code, displayName(user, 'Гость'), user?.avatar_url ?? null);
        ctx.accept(scope, 'participants', ticket, list);
      } catch (e) {
        console.warn('join participant (не критично)', e);
      }
    },

    connected: refresh,

    leave() {
      inFlight.clear();
    },
  };
}
