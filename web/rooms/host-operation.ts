// The rule the host's operations share: refused outside a room, the answer (the participant list
// or the room) taken while the same room is held, and a failure told as "Не удалось …".
import { errorText } from '../core/api';
import type { JoinScope, SliceContext } from './room-state';
import type { Room } from './types';

export const ROOM_CLOSED = 'Комната закрыта.';

const isRoom = (v: unknown): v is Room => !!v && typeof v === 'object' && 'room_code' in v;

export async function hostOperation<T>(
  ctx: SliceContext,
  action: string,
  call: (code: string) => Promise<T>,
  done?: (answer: T, scope: JoinScope) => void,
): Promise<string | null> {
  const scope = ctx.held();
  if (!scope) return ROOM_CLOSED;
  const tickets = { participants: ctx.ticket('participants'), room: ctx.ticket('room') };
  try {
    const answer = await call(scope.code);
    if (Array.isArray(answer)) ctx.accept(scope, 'participants', tickets.participants, answer);
    else if (isRoom(answer)) ctx.accept(scope, 'room', tickets.room, answer);
    scope.ifCurrent(() => done?.(answer, scope));
    return null;
  } catch (e) {
    return (await ctx.outOfRoom(scope, e)) ?? `Не удалось ${action}. ${errorText(e)}`;
  }
}
