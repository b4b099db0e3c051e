import { describe, expect, it, vi } from 'vitest';
import { msg, roomHarness } from '../testing/room-harness';

const h = roomHarness();

describe('chat', () => {
  it('polls every 2.5 s exactly while the channel is down, and shows each message once', async () => {
    const heard: string[][] = [];
    h.store.onNewMessages((list) => heard.push(list.map((m) => m.id)));
    h.api.messages.mockResolvedValue([msg('a', '2026-01-01T10:00')]);
    await h.store.getState().join('ROOM1');
    expect(heard).toEqual([]); // history counts as seen
    h.api.messages.mockResolvedValue([msg('a', '2026-01-01T10:00'), msg('b', '2026-01-01T10:02')]);
    await vi.advanceTimersByTimeAsync(2500);
    expect(heard).toEqual([['b']]);
    h.sock().open();
    h.sock().receive({ type: 'HELLO_ACK' });
    h.sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('b', '2026-01-01T10:02') } });
    h.sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('c', '2026-01-01T10:01') } });
    const polls = h.api.messages.mock.calls.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.api.messages.mock.calls.length).toBe(polls);
    expect(h.store.getState().messages.map((m) => m.id)).toEqual(['a', 'c', 'b']);
    expect(heard).toEqual([['b'], ['c']]);
    h.sock().drop();
    await vi.advanceTimersByTimeAsync(2500);
    expect(h.api.messages.mock.calls.length).toBe(polls + 1);
  });

  it('refreshes the participants on a system message', async () => {
    await h.enter();
    const before = h.api.participants.mock.calls.length;
    h.api.participants.mockResolvedValueOnce([]);
    h.sock().receive({
      type: 'ROOM_MESSAGE_CREATED',
      payload: { message: msg('s', '2026', { type: 'SYSTEM' }) },
    });
    expect(h.api.participants).toHaveBeenCalledTimes(before + 1);
  });

  it('shows typing for 4 s after the last signal, never for oneself, and not after the message', async () => {
    await h.enter();
    const typing = (user_id: string, display_name = '') =>
      h.sock().receive({ type: 'TYPING', payload: { user_id, display_name } });
    typing('demo-anya', 'Аня');
    typing('demo-mark', 'Марк');
    typing('demo-liza');
    expect(h.store.getState().typing).toEqual({ 'demo-mark': 'Марк', 'demo-liza': 'Участник' });
    await vi.advanceTimersByTimeAsync(3000);
    typing('demo-mark', 'Марк');
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.store.getState().typing).toEqual({ 'demo-mark': 'Марк' });
    h.sock().receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('m', '2026') } });
    expect(h.store.getState().typing).toEqual({});
  });

  it('sends the typing signal at most once in 2 s', async () => {
    await h.enter();
    const sent = () => h.sock().sent.filter((f) => f.type === 'TYPING').length;
    h.store.getState().notifyTyping();
    h.store.getState().notifyTyping();
    await vi.advanceTimersByTimeAsync(1999);
    h.store.getState().notifyTyping();
    expect(sent()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    h.store.getState().notifyTyping();
    expect(sent()).toBe(2);
  });
});
