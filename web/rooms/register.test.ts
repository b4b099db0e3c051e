import { describe, expect, it, vi } from 'vitest';
import { followBlocks, roomPortOf } from './register';
import { announceBlocked, unblockPerson } from '../social/people';
import { msg, roomHarness } from './testing/room-harness';
import type { RoomView } from '../core/frame/room-port';

const h = roomHarness();

describe('the room port', () => {
  it('shows the room and its error to the frame, one view object while neither changes', async () => {
    const port = roomPortOf(h.store);
    const seen: [string | null, string | null][] = [];
    port.subscribe((v: RoomView, prev: RoomView) => {
      if (v.room !== prev.room) seen.push([prev.room?.room_code ?? null, v.room?.room_code ?? null]);
    });
    const joining = port.join('room1');
    // Whoever started the join, everyone reading the port sees it run.
    expect(port.current().joining).toBe(true);
    await joining;
    const inside = port.current();
    expect(inside.joining).toBe(false);
    expect(inside.room).toMatchObject({ room_code: 'ROOM1', room_name: 'Комната' });
    h.sock().open();
    h.sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('a', '1') } });
    expect(port.current()).toBe(inside);
    port.setError('Что-то случилось.');
    expect(port.current()).toMatchObject({ room: inside.room, error: 'Что-то случилось.' });
    expect(seen[0]).toEqual([null, 'ROOM1']);
  });

  it('runs the follow-up of the leave flow once the room is left', async () => {
    const port = roomPortOf(h.store);
    await port.join('ROOM1');
    const after = vi.fn(() => expect(port.current().room).toBeNull());
    port.leaveFlow(after);
    await h.flush();
    expect(after).toHaveBeenCalledTimes(1);
    expect(h.api.leave).toHaveBeenCalledWith('ROOM1', 'demo-anya');
  });
});

describe('blocks made on other screens', () => {
  it('hide and show the person in the room chat at once', async () => {
    const stop = followBlocks(h.store);
    await h.enter();
    announceBlocked('demo-mark');
    expect([...h.store.getState().blocked]).toEqual(['demo-mark']);
    const api = { block: vi.fn(), unblock: vi.fn(async () => {}) };
    expect(await unblockPerson('demo-mark', { api })).toBeNull();
    expect(h.store.getState().blocked.has('demo-mark')).toBe(false);
    stop();
    announceBlocked('demo-liza');
    expect(h.store.getState().blocked.size).toBe(0);
  });
});
