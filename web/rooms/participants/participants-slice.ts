// Who is in the room: registering on entry, the list as the channel announces it, and a fresh list
// after every system message (someone came or went).
import { displayName } from '../../kit/format';
import { hostOperation } from '../host-operation';
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';

export interface Permissions {
  can_seek: boolean;
  can_pause: boolean;
  can_change_video: boolean;
}

export interface ParticipantsOps {
  setPermissions(userId: string, permissions: Permissions): Promise<string | null>;
  transferOwner(userId: string): Promise<string | null>;
  kick(userId: string): Promise<string | null>;
  banFromRoom(userId: string): Promise<string | null>;
}

export function createParticipantsSlice(ctx: SliceContext): RoomSlice<ParticipantsOps> {
  const { api } = ctx;

  const refresh = (scope: JoinScope) => ctx.refetch(scope, 'participants', api.participants);
  /** Gone from the list at once; a list asked for before this is out of date. */
  const drop = (userId: string) =>
    ctx.announce(
      'participants',
      ctx.get().participants.filter((p) => p.user_id !== userId),
    );

  return {
    initial: { participants: [] },
    ops: {
      setPermissions: (userId, permissions) =>
        hostOperation(ctx, 'изменить права', (code) => api.setPermissions(code, userId, permissions)),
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
        if (message.type.toLowerCase() === 'system') refresh(scope);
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
  };
}
