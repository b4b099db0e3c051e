// A message's `type` as the service writes it: compared without regard to case everywhere, since
// not every service spells it the same way.
import type { RoomMessage } from './records';

const typeIs = (m: Pick<RoomMessage, 'type'>, type: string) =>
  typeof m.type === 'string' && m.type.toLowerCase() === type;

/** One of the service's own notices ("… заходит в комнату"): a centred line, no author. */
export const isSystemMessage = (m: Pick<RoomMessage, 'type'>) => typeIs(m, 'system');

/** A bare emoji message of a mobile client: hidden from the chat. */
export const isEmojiMessage = (m: Pick<RoomMessage, 'type'>) => typeIs(m, 'emoji');
