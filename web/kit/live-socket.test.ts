import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLiveSocket, type LiveSocketOptions, type LiveStatus } from './live-socket';
import { FakeSocket } from './testing/fake-socket';

type Frame = { type: 'PING' } | { type: 'NEWS'; n: number };
type Why = 'token' | 'not_member' | 'unknown';

// Set up the way the user-level sockets use it: no handshake, a flat 2 s, three refusals.
const decode = (text: string): Frame | null => {
  const v = JSON.parse(text) as { type?: unknown; n?: unknown };
  if (v.type === 'PING') return { type: 'PING' };
  if (v.type === 'NEWS' && typeof v.n === 'number') return { type: 'NEWS', n: v.n };
  return null;
};

let sockets: FakeSocket[];
let statuses: LiveStatus[];
let url: string | null;
const last = () => sockets[sockets.length - 1];

function live(extra: Partial<LiveSocketOptions<Frame, Frame, Why>> = {}) {
  const s = createLiveSocket<Frame, Frame, Why>({
    url: () => url,
    makeSocket: (u) => {
      const socket = new FakeSocket(u);
      sockets.push(socket);
      return socket;
    },
    decode,
    reconnectDelay: () => 2000,
    refusals: { 4401: 'token', 4403: 'not_member', 4404: 'unknown' },
    ...extra,
  });
  s.onStatus((st) => statuses.push(st));
  return s;
}

beforeEach(() => {
  vi.useFakeTimers();
  sockets = [];
  statuses = [];
  url = 'ws://127.0.0.1/ws/dm?token=a';
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('connecting and reconnecting', () => {
  it('is connected once open, and comes back 2 s after every drop to the address named at that time', () => {
    const s = live();
    s.start();
    expect(statuses).toEqual(['connecting']);
    last().open();
    expect(s.status).toBe('connected');
    last().drop();
    url = 'ws://127.0.0.1/ws/dm?token=b';
    vi.advanceTimersByTime(1999);
    expect(sockets).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(sockets.map((x) => x.url)).toEqual([
      'ws://127.0.0.1/ws/dm?token=a',
      'ws://127.0.0.1/ws/dm?token=b',
    ]);
    last().open();
    expect(statuses).toEqual(['connecting', 'connected', 'disconnected', 'connecting', 'connected']);
  });

  it('asks the reconnect delay with the attempt number, which an open resets', () => {
    const reconnectDelay = vi.fn((n: number) => n * 1000);
    const s = live({ reconnectDelay });
    s.start();
    last().drop();
    vi.advanceTimersByTime(1000);
    last().drop();
    vi.advanceTimersByTime(2000);
    last().open();
    last().drop();
    expect(reconnectDelay.mock.calls.map(([n]) => n)).toEqual([1, 2, 1]);
    expect(sockets).toHaveLength(3);
  });

  it('tells the reopen listeners after every reconnect but not after the first connection of a start', () => {
    const s = live();
    const reopen = vi.fn();
    s.onReopen(reopen);
    s.start();
    last().open();
    expect(reopen).not.toHaveBeenCalled();
    last().drop();
    vi.advanceTimersByTime(2000);
    expect(reopen).not.toHaveBeenCalled(); // not yet open
    last().open();
    expect(reopen).toHaveBeenCalledTimes(1);
    last().drop();
    s.reconnectNow();
    last().open();
    expect(reopen).toHaveBeenCalledTimes(2);
    s.start(); // a new start is a first connection again
    last().open();
    expect(reopen).toHaveBeenCalledTimes(2);
  });

  it('treats an address the socket refuses to take as a drop', () => {
    let fail = true;
    const make = vi.fn((u: string) => {
      if (fail) throw new SyntaxError('bad address');
      return new FakeSocket(u);
    });
    const s = live({ makeSocket: make });
    s.start();
    expect(statuses).toEqual(['connecting', 'disconnected']);
    fail = false;
    vi.advanceTimersByTime(2000);
    expect(make).toHaveBeenCalledTimes(2);
    expect(s.status).toBe('connecting');
  });

  it('makes no socket while there is no address, and starts over from nothing', () => {
    url = null;
    const s = live();
    s.start();
    s.reconnectNow();
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(0);
    expect(statuses).toEqual([]);
  });

  it('opens one socket when a status listener starts again on a drop', () => {
    const s = live();
    s.onStatus((st) => st === 'disconnected' && s.start());
    s.start();
    last().drop();
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(2);
  });
});

describe('stopping for good', () => {
  it.each([
    [4401, 'token'],
    [4403, 'not_member'],
    [4404, 'unknown'],
  ])('on a close with %i, and says why', (code, why) => {
    const s = live();
    const refused: string[] = [];
    s.onRefused((w) => refused.push(w));
    s.start();
    last().open();
    last().drop(code);
    vi.advanceTimersByTime(60_000);
    s.reconnectNow();
    expect(refused).toEqual([why]);
    expect(sockets).toHaveLength(1);
    expect(s.status).toBe('disconnected');
  });

  it.each([1000, 1006, 1011, 4400])('not on a close with %i', (code) => {
    const s = live();
    const refused = vi.fn();
    s.onRefused(refused);
    s.start();
    last().drop(code);
    vi.advanceTimersByTime(2000);
    expect(sockets).toHaveLength(2);
    expect(refused).not.toHaveBeenCalled();
  });

  it('on stop: the socket is closed as asked and nothing it still says gets through', () => {
    const s = live();
    const got = vi.fn();
    s.onFrame(got);
    s.start();
    const old = last();
    old.open();
    s.stop();
    expect(old.closedWith).toBe(1000);
    expect(s.status).toBe('disconnected');
    old.onmessage?.({ data: '{"type":"PING"}' });
    vi.advanceTimersByTime(60_000);
    s.reconnectNow();
    expect(sockets).toHaveLength(1);
    expect(got).not.toHaveBeenCalled();
  });

  it.each([
    ['a stop', (s: { stop(): void }) => s.stop()],
    ['a drop', () => last().drop()],
  ])('ends the connection timers on %s', (_n, end) => {
    const every = vi.fn();
    const after = vi.fn();
    const s = live({
      onOpen: (timers) => timers.every(1000, every),
      onConnected: (timers) => timers.after(1500, after),
    });
    s.start();
    last().open();
    vi.advanceTimersByTime(1000);
    end(s);
    vi.advanceTimersByTime(1999); // short of the reconnect
    expect(every).toHaveBeenCalledTimes(1);
    expect(after).not.toHaveBeenCalled();
  });

  it('quietly when asked to', () => {
    const s = live();
    s.start();
    last().open();
    s.stop(false);
    expect(statuses).toEqual(['connecting', 'connected']);
  });
});

describe('frames', () => {
  it('hands on what decodes, in order, and drops what does not without reaching a listener', () => {
    const read = vi.fn(decode);
    const s = live({ decode: read });
    const got: Frame[] = [];
    s.onFrame((f) => got.push(f));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    s.start();
    last().open();
    last().receive({ type: 'NEWS', n: 1 });
    last().receive({ type: 'NEWS', n: 'x' });
    last().receive('{broken'); // the decoder throws
    last().onmessage?.({ data: new ArrayBuffer(2) });
    last().receive({ type: 'PING' });
    expect(got).toEqual([{ type: 'NEWS', n: 1 }, { type: 'PING' }]);
    expect(read.mock.calls.map(([t]) => typeof t)).toEqual(Array(4).fill('string'));
    expect(s.status).toBe('connected');
  });

  it('stops handing on a frame once a listener has started a new connection because of it', () => {
    const s = live();
    const got: string[] = [];
    s.onFrame(() => s.start());
    s.onFrame((f) => got.push(f.type));
    s.start();
    last().open();
    last().receive({ type: 'PING' });
    expect(got).toEqual([]);
    expect(sockets).toHaveLength(2);
  });

  it('sends encoded only while open', () => {
    const s = live({ encode: (f) => JSON.stringify({ ...f, via: 'encode' }) });
    s.start();
    expect(s.send({ type: 'PING' })).toBe(false);
    last().open();
    expect(s.send({ type: 'NEWS', n: 2 })).toBe(true);
    expect(last().sent).toEqual([{ type: 'NEWS', n: 2, via: 'encode' }]);
  });
});

describe('handshake', () => {
  const handshake = (onTimeout = vi.fn()) => ({
    timeoutMs: 10_000,
    isAck: (f: Frame) => f.type === 'PING',
    onTimeout,
  });

  it('is connecting until the answer, with connection timers started on open and on the answer', () => {
    const onConnected = vi.fn();
    const s = live({ handshake: handshake(), onConnected });
    s.start();
    last().open();
    last().receive({ type: 'NEWS', n: 1 });
    expect(s.status).toBe('connecting');
    expect(onConnected).not.toHaveBeenCalled();
    last().receive({ type: 'PING' });
    expect(s.status).toBe('connected');
    expect(onConnected).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60_000);
    expect(s.status).toBe('connected');
  });

  it('counts no answer in time as a drop', () => {
    const onTimeout = vi.fn();
    const s = live({ handshake: handshake(onTimeout) });
    s.start();
    last().open();
    vi.advanceTimersByTime(9_999);
    expect(s.status).toBe('connecting');
    vi.advanceTimersByTime(1);
    expect(onTimeout).toHaveBeenCalledTimes(1);
    expect(s.status).toBe('disconnected');
    vi.advanceTimersByTime(2000);
    expect(sockets).toHaveLength(2);
  });
});
