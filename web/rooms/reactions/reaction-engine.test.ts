import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineStore } from '../../kit/store';
import { encoded } from '../chat/codec';
import { pageTimers } from '../timers';
import type { RoomMessage } from '../chat/records';
import { cellAt, createReactionEngine } from './reaction-engine';
import { linkRoomReactions } from './room-reactions';
import { createTokenBucket } from './token-bucket';

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

/** An engine whose shows and posts are counted, at a room position that tests may set. */
function setup(position: number | null = 10) {
  const posted: [number, string][] = [];
  let shown = 0;
  const at = { position };
  const engine = createReactionEngine({
    timers: pageTimers,
    random: () => 0.5,
    post: (s, e) => posted.push([s, e]),
    position: () => at.position,
  });
  engine.store.subscribe((s, prev) => {
    shown += s.flights.filter((f) => !prev.flights.some((p) => p.id === f.id)).length;
  });
  return { engine, posted, at, shown: () => shown };
}

let seq = 0;
const reaction = (user: string | null, seconds: number, emoji = '🔥'): RoomMessage => ({
  id: `m${++seq}`,
  user_id: user,
  display_name: null,
  avatar_url: null,
  type: 'user',
  created_at: '2026-01-01T00:00:00Z',
  ...encoded.timedReaction(seconds, emoji),
});

describe('token bucket', () => {
  it('gives the capacity at once, then one per refill, each key on its own', () => {
    const b = createTokenBucket(2, 100);
    expect([b.allow('a', 0), b.allow('a', 0), b.allow('a', 0)]).toEqual([true, true, false]);
    expect(b.allow('b', 0)).toBe(true);
    expect(b.allow('a', 99)).toBe(false);
    expect(b.allow('a', 200)).toBe(true);
    // Refill never goes past the capacity, however long the wait.
    expect([b.allow('a', 10_000), b.allow('a', 10_000), b.allow('a', 10_000)]).toEqual([true, true, false]);
  });
});

describe('taps and bursts', () => {
  it('twenty taps 50 ms apart show and send 6: 5 from the full bucket, 1 refilled', () => {
    const { engine, posted, shown } = setup(12.34);
    for (let i = 0; i < 20; i++) {
      engine.tap('❤️');
      vi.advanceTimersByTime(50);
    }
    expect(shown()).toBe(6);
    expect(posted).toEqual(Array(6).fill([12.34, '❤️']));
  });

  it('a 3 s burst shows 22 (the first and one per 140 ms) and sends 8 (the first and every third)', () => {
    const { engine, posted, shown } = setup(null);
    engine.startBurst('🎉');
    vi.advanceTimersByTime(3000);
    engine.stopBurst();
    vi.advanceTimersByTime(1000);
    expect(shown()).toBe(22);
    expect(posted).toEqual(Array(8).fill([0, '🎉']));
    expect(engine.bursting()).toBeNull();
  });

  it('a new burst replaces the running one', () => {
    const { engine, shown } = setup();
    engine.startBurst('🔥');
    vi.advanceTimersByTime(280);
    engine.startBurst('👏');
    vi.advanceTimersByTime(280);
    expect(engine.bursting()).toBe('👏');
    expect(engine.store.getState().flights.map((f) => f.emoji)).toEqual(['🔥', '🔥', '🔥', '👏', '👏', '👏']);
    expect(shown()).toBe(6);
  });

  it('keeps at most 24 in flight and removes each after its flight and 100 ms', () => {
    const { engine } = setup();
    for (let i = 0; i < 30; i++) engine.show('😮');
    const flights = engine.store.getState().flights;
    expect(flights).toHaveLength(24);
    // random() = 0.5 puts every range at its middle.
    expect(flights[0]).toMatchObject({ drift: 0, rise: 180, size: 32, durationMs: 2250, startX: 0.76 });
    vi.advanceTimersByTime(2349);
    expect(engine.store.getState().flights).toHaveLength(24);
    vi.advanceTimersByTime(1);
    expect(engine.store.getState().flights).toHaveLength(0);
  });
});

describe('combos', () => {
  it.each([
    ['three within 1500 ms', [0, 700, 700], { emoji: '🔥', count: 3 }],
    ['the window is 1500 ms', [0, 1500, 1], null],
    ['a fourth counts only after the window lets the first go', [0, 1501, 1, 1], { emoji: '🔥', count: 3 }],
  ])('%s', (_n, gaps, combo) => {
    const { engine } = setup();
    for (const gap of gaps) {
      vi.advanceTimersByTime(gap);
      engine.show('🔥');
    }
    expect(engine.store.getState().combo).toEqual(combo && expect.objectContaining(combo));
  });

  it('is shown for 1700 ms, starts no second one meanwhile, and counts afresh after', () => {
    const { engine } = setup();
    for (let i = 0; i < 3; i++) engine.show('👏');
    const first = engine.store.getState().combo;
    expect(first).toMatchObject({ emoji: '👏', count: 3 });
    for (let i = 0; i < 3; i++) engine.show('😂');
    expect(engine.store.getState().combo).toBe(first);
    vi.advanceTimersByTime(1699);
    expect(engine.store.getState().combo).toBe(first);
    vi.advanceTimersByTime(1);
    expect(engine.store.getState().combo).toBeNull();
    // The 😂 were counted while the other combo showed (and are now past the window).
    engine.show('😂');
    expect(engine.store.getState().combo).toBeNull();
    engine.show('👏');
    engine.show('👏');
    expect(engine.store.getState().combo).toBeNull();
    engine.show('👏');
    expect(engine.store.getState().combo).toMatchObject({ emoji: '👏', count: 3 });
  });
});

describe('incoming reactions', () => {
  const emojis = (e: ReturnType<typeof setup>['engine']) => e.store.getState().flights.map((f) => f.emoji);

  it.each([
    ['at the position: now', 10, 0],
    ['2.5 s ahead: now', 12.5, 0],
    ['behind: now', 3, 0],
    ['3 s ahead: in 3 s', 13, 3000],
    ['180 s ahead: in 180 s', 190, 180_000],
    ['past 180 s ahead: now', 190.1, 0],
  ])('%s', (_n, seconds, wait) => {
    const { engine } = setup(10);
    engine.incoming([reaction('u2', seconds)], 'me', new Set());
    if (wait > 0) {
      vi.advanceTimersByTime(wait - 1);
      expect(emojis(engine)).toEqual([]);
      vi.advanceTimersByTime(1);
    }
    expect(emojis(engine)).toEqual(['🔥']);
  });

  it('shows at once without a position any single emoji, and never the own, the blocked, text or other kinds', () => {
    const { engine } = setup(null);
    const text = (user: string, t: string): RoomMessage => ({
      ...reaction(user, 0),
      text: t,
      wire_payload: undefined,
    });
    engine.incoming(
      [
        reaction('me', 0),
        reaction('bad', 0),
        reaction(null, 0),
        reaction('u2', 0, '💩'), // not on the bar, but another client's bar may offer it
        reaction('u3', 0, '👍🏽'), // with a skin tone: one grapheme
        reaction('u4', 0, '🇷🇺'),
        reaction('u5', 0, 'ой'),
        reaction('u5', 0, '🔥🔥'),
        reaction('u5', 0, '<img>'),
        text('u2', 'просто 🔥'),
        reaction('u6', 500, '❤'),
      ],
      'me',
      new Set(['bad']),
    );
    expect(emojis(engine)).toEqual(['💩', '👍🏽', '🇷🇺', '❤️']);
  });

  it("limits each sender's reactions to 6 at once and one more per 500 ms, at the time of showing", () => {
    const { engine } = setup(10);
    const burst = (user: string, seconds: number) =>
      Array.from({ length: 10 }, () => reaction(user, seconds));
    engine.incoming([...burst('u2', 10), ...burst('u3', 10)], 'me', new Set());
    expect(emojis(engine)).toHaveLength(12);
    // Ten more of u2 timed 5 s ahead: the bucket is full again when they show.
    engine.incoming(burst('u2', 15), 'me', new Set());
    vi.advanceTimersByTime(5000);
    expect(emojis(engine)).toHaveLength(6);
  });

  it('drops the reactions waiting for their moment when the room is left or changed', () => {
    const { engine, shown } = setup(0);
    const listeners: ((m: RoomMessage[]) => void)[] = [];
    const room = Object.assign(
      defineStore(() => ({
        room: { room_code: 'AAA' } as { room_code: string } | null,
        blocked: new Set<string>(),
      })),
      { onNewMessages: (l: (m: RoomMessage[]) => void) => (listeners.push(l), () => {}) },
    );
    const unlink = linkRoomReactions(engine, room, () => 'me');
    listeners[0]([reaction('u2', 100), reaction('u2', 0)]);
    expect(shown()).toBe(1);
    room.setState({ room: { room_code: 'BBB' } });
    vi.advanceTimersByTime(200_000);
    expect(shown()).toBe(1);

    listeners[0]([reaction('u2', 50)]);
    room.setState({ room: null });
    vi.advanceTimersByTime(60_000);
    listeners[0]([reaction('u2', 50)]);
    unlink();
    vi.advanceTimersByTime(60_000);
    expect(shown()).toBe(1);
  });
});

describe('the bar', () => {
  it.each([
    [100, 0],
    [99, 0],
    [149.9, 0],
    [150, 1],
    [499, 7],
    [900, 7],
  ])('x = %s is cell %s of 8 over 100..500', (x, cell) => {
    expect(cellAt(x, 100, 400, 8)).toBe(cell);
  });
});
