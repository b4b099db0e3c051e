// The room record itself: replaced when the service announces a change, the lock copied in when
// only that changed, and read again whenever the channel comes back.
import { hostOperation } from '../host-operation';
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';

export interface DetailsOps {
  setLocked(locked: boolean): Promise<string | null>;
  setDescription(text: string): Promise<string | null>;
}

export function createDetailsSlice(ctx: SliceContext): RoomSlice<DetailsOps> {
  const { get, api } = ctx;

  const refresh = (scope: JoinScope) => ctx.refetch(scope, 'room', api.get);

  return {
    initial: {},
    ops: {
      setLocked: (locked) =>
        hostOperation(ctx, locked ? 'закрыть комнату' : 'открыть комнату', (code) =>
          api.setClosed(code, locked),
        ),
      setDescription: (text) =>
        hostOperation(ctx, 'сохранить описание', (code) => api.setDescription(code, text)),
    },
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
