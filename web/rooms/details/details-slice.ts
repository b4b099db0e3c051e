// The room record itself: replaced when the service announces a change, the lock copied in when
// only that changed, and read again whenever the channel comes back.
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';

// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface DetailsOps {}

export function createDetailsSlice(ctx: SliceContext): RoomSlice<DetailsOps> {
  const { get, api } = ctx;

  const refresh = (scope: JoinScope) => ctx.refetch(scope, 'room', api.get);

  return {
    initial: {},
    ops: {},
    frames: {
      ROOM_STATE_CHANGED: ({ room }) => ctx.announce('room', room),
      ROOM_LOCK_STATE_CHANGED: ({ isLocked, isPublic }) => {
        const room = get().room;
        if (room) ctx.announce('room', { ...room, is_locked: isLocked, is_public: isPublic });
      },
    },
    connected: refresh,
  };
}
