import { describe, expect, it } from 'vitest';
import { encodeCountdown } from '../chat/codec';
import { msg, room, roomHarness } from '../testing/room-harness';
import { hostRoomOf } from './host-room';

const h = roomHarness();

describe('the room as the player host sees it', () => {
  it("hears the owner's countdown and nobody else's", async () => {
    await h.enter();
    const host = hostRoomOf(h.store, () => 'demo-anya');
    const target = Date.now() + 60_000;
    const countdown = (id: string, user_id: string) =>
      msg(id, new Date().toISOString(), { user_id, text: encodeCountdown(target) });

    h.store.setState({ room: { ...room, owner_id: 'demo-liza' }, messages: [countdown('c1', 'demo-mark')] });
    expect(host.countdown()).toBeNull();
    h.store.setState({ messages: [countdown('c1', 'demo-mark'), countdown('c2', 'demo-liza')] });
    expect(host.countdown()).toBe(Math.round(target));
  });
});
