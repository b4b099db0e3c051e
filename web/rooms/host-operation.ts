// The rule the host's operations share: refused outside a room, the answer (the participant list
// or the room) taken while the same room is held, and a failure told as "Не удалось …".
import { errorText } from '../core/api';
import type { JoinScope, SliceContext } from './room-state';
import type { Participant, Room } from './types';

export const ROOM_CLOSED = 'Комната закрыта.';

export async function hostOperation(
  ctx: SliceContext,
  action: string,
  call: (code: string) => Promise<Participant[] | Room | void>,
  done?: (scope: JoinScope) => void,
): Promise<string | null> {
  const scope = ctx.held();
  if (!scope) return ROOM_CLOSED;
  const tickets = { participants: ctx.ticket('participants'), room: ctx.ticket('room') };
  try {
    const answer = await call(scope.code);
    if (Array.isArray(answer)) ctx.accept(scope, 'participants', tickets.participants, answer);
    else if (answer) ctx.accept(scope, 'room', tickets.room, answer);
    scope.ifCurrent(() => done?.(scope));
    return null;
  } catch (e) {
    return (await ctx.outOfRoom(scope, e)) ?? `Не удалось ${action}. ${errorText(e)}`;
  }
}
