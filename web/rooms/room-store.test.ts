import { describe, expect, it, vi, type Mock } from 'vitest';
import { ApiError } from '../core/api';
import { item, msg, participant, room, roomHarness, state } from './testing/room-harness';
import type { RoomState } from './room-store';
import type { RoomMessage } from './chat/records';
import type { NewQueueItem } from './playlist/records';

const newItem: NewQueueItem = {
  title: 'Клип',
  source_type: 'direct_url',
  source_value: 'https://v.example/clip.mp4',
  thumbnail_url: null,
};

const h = roomHarness();

describe('joining', () => {
  it('keeps nothing of a room left while its answers were on the way', async () => {
    let answer!: (list: RoomMessage[]) => void;
    h.api.messages.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const joining = h.store.getState().join('ROOM1');
    await h.flush();
    await h.store.getState().leave();
    answer([msg('late', '2026-01-01')]);
    await joining;
    expect(h.store.getState()).toMatchObject({ room: null, messages: [], joining: false });
    expect(h.sockets).toHaveLength(0);
  });

  it('goes on when registering as participant fails, and says why when the room cannot be read', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    h.api.join.mockRejectedValueOnce(new ApiError(500, null));
    await h.store.getState().join('ROOM1');
    expect(h.store.getState().room?.room_code).toBe('ROOM1');
    expect(warn).toHaveBeenCalledWith('join participant (не критично)', expect.anything());
    h.api.get.mockRejectedValueOnce(new ApiError(403, 'Комната закрыта для новых участников.'));
    await h.store.getState().join('ROOM1');
    expect(h.store.getState()).toMatchObject({
      room: null,
      error: 'Не удалось войти в комнату. Комната закрыта для новых участников.',
    });
  });
});

describe('room announcements', () => {
  it('keeps the room record, playlist and participants as the channel says', async () => {
    await h.enter();
    const item = (id: string, position: number) => ({
      id,
      position,
      is_current: false,
      media: { title: id },
    });
    h.sock().receive({ type: 'ROOM_QUEUE_UPDATED', payload: { items: [item('b', 2), item('a', 1)] } });
    h.sock().receive({ type: 'ROOM_QUEUE_UPDATED', payload: { items: 'nonsense' } });
    expect(h.store.getState().queue.map((q) => q.id)).toEqual(['a', 'b']);
    h.sock().receive({ type: 'ROOM_LOCK_STATE_CHANGED', payload: { is_locked: true } });
    expect(h.store.getState().room).toMatchObject({ room_code: 'ROOM1', is_locked: true, is_public: false });
    h.sock().receive({ type: 'room_state_changed', payload: { room: { ...room, room_name: 'Новое имя' } } });
    expect(h.store.getState().room?.room_name).toBe('Новое имя');
    h.sock().receive({ type: 'ROOM_PARTICIPANTS_UPDATED', payload: {} });
    expect(h.store.getState().participants).toEqual([]);
  });

  it('leaves a deleted room and says so', async () => {
    await h.enter();
    h.sock().receive({ type: 'ROOM_DELETED' });
    await h.flush();
    expect(h.store.getState()).toMatchObject({
      room: null,
      status: 'disconnected',
      error: 'Комнату удалили.',
    });
    expect(h.api.leave).toHaveBeenCalledWith('ROOM1', 'demo-anya');
  });
});

describe('after the channel was down', () => {
  it('fetches again, on connecting, what the channel would have announced meanwhile', async () => {
    await h.enter();
    h.sock().drop();
    // Back after 2 s, before the first chat poll: Марк came in, wrote, queued a video, locked the room.
    h.api.participants.mockResolvedValue([participant('demo-anya'), participant('demo-mark')]);
    h.api.messages.mockResolvedValue([msg('m1', '2026-01-01T10:00')]);
    h.api.queue.mockResolvedValue([item('q1', 1)]);
    h.api.get.mockResolvedValue({ ...room, is_locked: true });
    await vi.advanceTimersByTimeAsync(2000);
    h.sock().open();
    h.sock().receive({ type: 'HELLO_ACK' });
    await vi.advanceTimersByTimeAsync(1000);
    const s = h.store.getState();
    expect(s.participants.map((p) => p.user_id)).toEqual(['demo-anya', 'demo-mark']);
    expect(s.messages.map((m) => m.id)).toEqual(['m1']);
    expect(s.queue.map((q) => q.id)).toEqual(['q1']);
    expect(s.room?.is_locked).toBe(true);
  });

  it.each([
    [
      'participants: a refresh after a system message',
      () =>
        h
          .sock()
          .receive({ type: 'ROOM_MESSAGE_CREATED', payload: { message: msg('s', '1', { type: 'system' }) } }),
      () => h.api.participants,
      { type: 'ROOM_PARTICIPANTS_UPDATED', payload: { participants: [participant('demo-liza')] } },
      () => h.store.getState().participants.map((p) => p.user_id),
      ['demo-liza'],
    ],
    [
      'playlist: the fetch on reconnecting',
      () => {
        h.sock().drop();
        vi.advanceTimersByTime(2000);
        h.sock().open();
        h.sock().receive({ type: 'HELLO_ACK' });
      },
      () => h.api.queue,
      { type: 'ROOM_QUEUE_UPDATED', payload: { items: [item('new', 1)] } },
      () => h.store.getState().queue.map((q) => q.id),
      ['new'],
    ],
  ])(
    '%s answered after a newer announcement keeps the announcement',
    async (_n, start, call, frame, read, expected) => {
      await h.enter();
      await h.flush();
      let answer!: (v: never[]) => void;
      (call() as ReturnType<typeof vi.fn>).mockImplementationOnce(() => new Promise((r) => (answer = r)));
      start();
      await h.flush();
      h.sock().receive(frame);
      answer([]);
      await h.flush();
      expect(read()).toEqual(expected);
    },
  );
});

describe('a user the room no longer has', () => {
  it.each([
    [4403, 'Вы больше не участник этой комнаты.'],
    [4404, 'Комната больше не существует.'],
  ])('is taken out when the service closes the channel with %i', async (code, sentence) => {
    await h.enter();
    h.sock().drop(code);
    expect(h.store.getState()).toMatchObject({ room: null, status: 'disconnected', error: sentence });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.sockets).toHaveLength(1);
  });

  it.each([
    [403, 'Вы больше не участник этой комнаты.'],
    [404, 'Комната больше не существует.'],
  ])(
    'is taken out when the chat poll is refused with %i and the service confirms',
    async (status, sentence) => {
      await h.store.getState().join('ROOM1'); // the socket never opens: the poll runs
      h.api.messages.mockRejectedValue(new ApiError(status, null));
      h.api.participants.mockRejectedValue(new ApiError(status, null));
      await vi.advanceTimersByTimeAsync(2500);
      expect(h.store.getState()).toMatchObject({ room: null, error: sentence });
      const polls = h.api.messages.mock.calls.length;
      await vi.advanceTimersByTimeAsync(10_000);
      expect(h.api.messages.mock.calls.length).toBe(polls);
    },
  );

  it.each([
    ['a pause', 'updatePlayback', (s: RoomState) => s.pause(0)],
    ['a playlist change', 'enqueue', (s: RoomState) => s.enqueue(newItem)],
    ['a host operation', 'transferOwner', (s: RoomState) => s.transferOwner('demo-mark')],
    ['muting', 'muteVoice', (s: RoomState) => s.muteVoice('demo-mark')],
    ['a message', 'send', (s: RoomState) => s.send('привет')],
  ] as const)('refused %s: hears that they are out, never that a right is missing', async (_n, call, run) => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: state(4) });
    (h.api[call] as Mock).mockRejectedValueOnce(new ApiError(403, null));
    h.api.participants.mockRejectedValueOnce(new ApiError(403, null));
    const result = await run(h.store.getState());
    if (call === 'send') expect(result).toBe(false);
    else expect(result).toBe('Вы больше не участник этой комнаты.');
    expect(h.store.getState()).toMatchObject({ room: null, error: 'Вы больше не участник этой комнаты.' });
  });
});
