import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { decodeServerFrame, parseFrame } from './frames';
import { FakeSocket } from '../../kit/testing/fake-socket';
import { RoomChannel, type ChannelStatus } from './room-channel';

let sockets: FakeSocket[];
let channel: RoomChannel;
let statuses: ChannelStatus[];
const last = () => sockets[sockets.length - 1];

beforeEach(() => {
  vi.useFakeTimers();
  sockets = [];
  statuses = [];
  channel = new RoomChannel(
    (url) => {
      const s = new FakeSocket(url);
      sockets.push(s);
      return s;
    },
    (code, token) => `ws://svc/zeyo-api/ws?room_code=${code}&token=${token}`,
  );
  channel.onStatus((s) => statuses.push(s));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  channel.disconnect();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('handshake and clock probes', () => {
  it('says HELLO and probes on open, becomes connected on HELLO_ACK, then probes at 300, 700 and every 5000 ms', () => {
    vi.setSystemTime(1_000_000);
    channel.connect('ROOM1', 'tok');
    expect(statuses).toEqual(['connecting']);
    last().open();
    expect(last().sent).toEqual([
      { type: 'HELLO', payload: { protocol_version: 2 } },
      { type: 'TIME_SYNC', payload: { client_sent_ms: 1_000_000, watch_active: true } },
    ]);
    last().receive({ type: 'HELLO_ACK', payload: {} });
    expect(statuses).toEqual(['connecting', 'connected']);
    vi.advanceTimersByTime(700);
    expect(
      last()
        .types()
        .filter((t) => t === 'TIME_SYNC'),
    ).toHaveLength(3);
    vi.advanceTimersByTime(4300);
    expect(
      last()
        .types()
        .filter((t) => t === 'TIME_SYNC'),
    ).toHaveLength(4);
    // The handshake timer was cancelled: still connected well past 10 s.
    vi.advanceTimersByTime(20_000);
    expect(channel.status).toBe('connected');
  });

  it('counts a missing HELLO_ACK after 10 s as a drop and retries 2 s later', () => {
    channel.connect('ROOM1', 'tok');
    last().open();
    vi.advanceTimersByTime(9_999);
    expect(channel.status).toBe('connecting');
    vi.advanceTimersByTime(1);
    expect(console.warn).toHaveBeenCalledWith('HELLO_ACK timeout');
    expect(channel.status).toBe('disconnected');
    vi.advanceTimersByTime(2000);
    expect(sockets).toHaveLength(2);
  });

  it('sends the visibility flag at once only while connected', () => {
    channel.connect('ROOM1', 'tok');
    channel.setAppActive(false); // not open yet: nothing to send
    last().open();
    const probes = () =>
      last()
        .sent.filter((f) => f.type === 'TIME_SYNC')
        .map((f) => f.payload!.watch_active);
    expect(probes()).toEqual([false]);
    last().receive({ type: 'HELLO_ACK' });
    channel.setAppActive(true);
    channel.setAppActive(true); // no change, no probe
    expect(probes()).toEqual([false, true]);
  });
});

describe('reconnecting', () => {
  it('backs off 2, 4, 8, 15, 15 s and starts over after a successful open', () => {
    channel.connect('ROOM1', 'tok');
    const waits: number[] = [];
    for (let i = 0; i < 5; i++) {
      last().drop();
      const before = sockets.length;
      let waited = 0;
      while (sockets.length === before) {
        vi.advanceTimersByTime(1000);
        waited += 1000;
      }
      waits.push(waited);
    }
    expect(waits).toEqual([2000, 4000, 8000, 15000, 15000]);
    last().open();
    last().drop();
    vi.advanceTimersByTime(1999);
    expect(sockets).toHaveLength(6);
    vi.advanceTimersByTime(1);
    expect(sockets).toHaveLength(7);
  });

  it('stops for good on an intentional disconnect, and the old socket can no longer reach anyone', () => {
    const got: string[] = [];
    channel.onMessage((m) => got.push(m.type));
    channel.connect('ROOM1', 'tok');
    const old = last();
    old.open();
    channel.disconnect();
    expect(old.closedWith).toBe(1000);
    expect(old.onmessage).toBeNull();
    expect(statuses.at(-1)).toBe('disconnected');
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(1);
    channel.reconnectNow();
    expect(sockets).toHaveLength(1);
    expect(got).toEqual([]);
  });

  it('reconnectNow opens at once only when the room is held and the channel is down', () => {
    channel.connect('ROOM1', 'tok');
    channel.reconnectNow(); // connecting
    expect(sockets).toHaveLength(1);
    last().open();
    last().receive({ type: 'HELLO_ACK' });
    channel.reconnectNow(); // connected
    expect(sockets).toHaveLength(1);
    last().drop();
    channel.reconnectNow();
    expect(sockets).toHaveLength(2);
    vi.advanceTimersByTime(2000); // the pending reconnect was cancelled
    expect(sockets).toHaveLength(2);
  });

  it('makes no socket without a token', () => {
    channel.connect('ROOM1', '');
    expect(sockets).toHaveLength(0);
    expect(channel.status).toBe('disconnected');
    expect(statuses).toEqual([]);
  });

  it.each([
    [4403, 'not_member'],
    [4404, 'no_room'],
  ])('stops for good when the service closes with %i, and says why', (code, why) => {
    const refused: string[] = [];
    channel.onRefused((w) => refused.push(w));
    channel.connect('ROOM1', 'tok');
    last().open();
    last().receive({ type: 'HELLO_ACK' });
    last().drop(code);
    expect(refused).toEqual([why]);
    expect(channel.status).toBe('disconnected');
    vi.advanceTimersByTime(60_000);
    channel.reconnectNow();
    expect(sockets).toHaveLength(1);
  });

  it.each([1006, 1011, 4400])('reconnects after a close with %i', (code) => {
    const refused: string[] = [];
    channel.onRefused((w) => refused.push(w));
    channel.connect('ROOM1', 'tok');
    last().open();
    last().drop(code);
    vi.advanceTimersByTime(2000);
    expect(sockets).toHaveLength(2);
    expect(refused).toEqual([]);
  });

  it('drops what is sent while the socket is not open', () => {
    channel.connect('ROOM1', 'tok');
    channel.sendTyping('Аня');
    last().open();
    channel.sendTyping('Аня');
    expect(last().sent.filter((f) => f.type === 'TYPING')).toEqual([
      { type: 'TYPING', payload: { display_name: 'Аня' } },
    ]);
  });
});

describe('incoming frames', () => {
  it.each([
    [
      'type and payload',
      { type: 'state_broadcast', payload: { seq: 1 } },
      { type: 'STATE_BROADCAST', payload: { seq: 1 } },
    ],
    [
      'event without payload',
      { event: 'typing', user_id: 'u' },
      { type: 'TYPING', payload: { event: 'typing', user_id: 'u' } },
    ],
    [
      'payload not an object',
      { type: 'X', payload: [1] },
      { type: 'X', payload: { type: 'X', payload: [1] } },
    ],
    ['empty type', { type: '', payload: {} }, null],
    ['no type', { payload: {} }, null],
    ['not JSON', '{oops', null],
    ['not an object', '[1,2]', null],
  ])('%s', (_name, frame, expected) => {
    expect(parseFrame(typeof frame === 'string' ? frame : JSON.stringify(frame))).toEqual(expected);
  });

  it('hands on frames in order, including those before HELLO_ACK', () => {
    const got: string[] = [];
    const off = channel.onMessage((m) => got.push(m.type));
    channel.connect('ROOM1', 'tok');
    last().open();
    last().receive({
      type: 'STATE_SNAPSHOT',
      payload: { seq: 1, is_playing: false, anchor_position_ms: 0, anchor_updated_at_ms: 0 },
    });
    last().receive('nonsense');
    last().receive({ type: 'HELLO_ACK' });
    off();
    last().receive({ type: 'TYPING' });
    expect(got).toEqual(['STATE_SNAPSHOT', 'HELLO_ACK']);
  });

  it.each([
    ['an unknown type', { type: 'SOMETHING_NEW', payload: {} }, 'unknown'],
    ['a state without its numbers', { type: 'STATE_BROADCAST', payload: { seq: 'x' } }, 'malformed'],
    [
      'a message without an id',
      { type: 'ROOM_MESSAGE_CREATED', payload: { message: { text: 'a' } } },
      'malformed',
    ],
    ['a playlist that is not a list', { type: 'ROOM_QUEUE_UPDATED', payload: { items: 'x' } }, 'malformed'],
    [
      'a room without a code',
      { type: 'ROOM_STATE_CHANGED', payload: { room: { room_name: 'a' } } },
      'malformed',
    ],
    [
      'participants that are not a list',
      { type: 'ROOM_PARTICIPANTS_UPDATED', payload: { participants: 1 } },
      'malformed',
    ],
  ])('drops %s with a warning, and hands on nothing', (_n, frame, why) => {
    const got: unknown[] = [];
    channel.onMessage((f) => got.push(f));
    channel.connect('ROOM1', 'tok');
    last().open();
    last().receive(frame);
    expect(got).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith(`room frame dropped (${why})`, frame.type);
  });

  it.each([
    [
      'clock answer, numbers read as numbers',
      { type: 'TIME_SYNC_ACK', payload: { client_sent_ms: '1', server_recv_ms: 2, server_send_ms: 3 } },
      { type: 'TIME_SYNC_ACK', clientSentMs: 1, serverRecvMs: 2, serverSendMs: 3 },
    ],
    [
      'lock without flags',
      { type: 'ROOM_LOCK_STATE_CHANGED', payload: { is_locked: true } },
      { type: 'ROOM_LOCK_STATE_CHANGED', isLocked: true, isPublic: false },
    ],
    [
      'participants absent',
      { type: 'ROOM_PARTICIPANTS_UPDATED', payload: {} },
      { type: 'ROOM_PARTICIPANTS_UPDATED', participants: [] },
    ],
    [
      'typing without fields',
      { type: 'TYPING', payload: {} },
      { type: 'TYPING', userId: '', displayName: '' },
    ],
    [
      'state at the top level',
      {
        type: 'STATE_SNAPSHOT',
        payload: { seq: 3, is_playing: true, anchor_position_ms: 5, anchor_updated_at_ms: 9 },
      },
      {
        type: 'STATE_SNAPSHOT',
        state: {
          seq: 3,
          media_epoch: 0,
          is_playing: true,
          anchor_position_ms: 5,
          anchor_updated_at_ms: 9,
          playback_rate: 1,
          video_url: null,
        },
      },
    ],
  ])('reads %s', (_n, frame, expected) => {
    expect(decodeServerFrame(parseFrame(JSON.stringify(frame))!)).toEqual({ frame: expected });
  });
});
