// The host's one voice operation that goes through the room: asking the service to mute someone.
import { errorText } from '../../core/api';
import { ROOM_CLOSED } from '../host-operation';
import type { RoomSlice, SliceContext } from '../room-state';

export interface VoiceOps {
  /** The service's `muted` flag, or the sentence saying why it failed. */
  muteVoice(userId: string): Promise<boolean | string>;
}

export function createVoiceSlice(ctx: SliceContext): RoomSlice<VoiceOps> {
  return {
    initial: {},
    ops: {
      async muteVoice(userId) {
        const scope = ctx.held();
        if (!scope) return ROOM_CLOSED;
        try {
          return await ctx.api.muteVoice(scope.code, userId);
        } catch (e) {
          return (await ctx.outOfRoom(scope, e)) ?? `Не удалось выключить микрофон. ${errorText(e)}`;
        }
      },
    },
  };
}
