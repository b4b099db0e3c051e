// Emoji that fly over the video: what is in flight, the combo shown for a run of one emoji, the
// user's taps and bursts, and other participants' reactions timed to the moment they were sent at.
// Flights, combos and the rate limits outlive rooms; reactions waiting for their moment do not.
import { defineStore, type Store } from '../../kit/store';
import { parse } from '../chat/codec';
import { reactionEmoji, TIMED_REACTION_EMOJI } from './emoji';
import type { TimerHandle, Timers } from '../timers';
import type { RoomMessage } from '../chat/records';
import { createTokenBucket } from './token-bucket';

export const MAX_IN_FLIGHT = 24;
export const COMBO_WINDOW_MS = 1500;
export const COMBO_MIN = 3;
export const COMBO_SHOWN_MS = 1700;
export const BURST_TICK_MS = 140;
/** A burst posts on every this many ticks. */
export const BURST_SEND_EVERY = 3;
export const HOLD_MS = 350;
/** Incoming reactions wait for their moment only when it is this far ahead, and no further. */
export const DELAY_MIN_S = 2.5;
export const DELAY_MAX_S = 180;

export interface Flight {
  id: number;
  emoji: string;
  /** Horizontal drift, px. */
  drift: number;
  /** How high it rises, px. */
  rise: number;
  size: number;
  durationMs: number;
  /** Horizontal start as a share of the player's width. */
  startX: number;
}

export interface Combo {
  id: number;
  emoji: string;
  count: number;
}

export interface ReactionFields {
  flights: Flight[];
  combo: Combo | null;
}

export interface ReactionDeps {
  timers: Timers;
  random(): number;
  /** Posts the user's reaction at the room's moment. */
  post(seconds: number, emoji: string): void;
  /** The room's expected position in seconds, or null without a playback state. */
  position(): number | null;
}

export interface ReactionEngine {
  store: Store<ReactionFields>;
  show(emoji: string): void;
  tap(emoji: string): void;
  startBurst(emoji: string): void;
  stopBurst(): void;
  bursting(): string | null;
  /** Newly merged messages of the room: others' timed reactions fly. */
  incoming(messages: readonly RoomMessage[], me: string | null, blocked: ReadonlySet<string>): void;
  /** Drops the reactions still waiting for their moment (the room is left). */
  cancelPending(): void;
}

const between = (r: number, lo: number, hi: number) => lo + r * (hi - lo);

export function createReactionEngine(deps: ReactionDeps): ReactionEngine {
  const { timers, random } = deps;
  const store = defineStore<ReactionFields>(() => ({ flights: [], combo: null }));
  const own = createTokenBucket(5, 600);
  const others = createTokenBucket(6, 500);
  const comboTimes = new Map<string, number[]>();
  const pending = new Set<TimerHandle>();
  let nextId = 1;
  let burst: { emoji: string; timer: TimerHandle } | null = null;

  function show(emoji: string): void {
    const { flights, combo } = store.getState();
    if (flights.length >= MAX_IN_FLIGHT) return;
    const flight: Flight = {
      id: nextId++,
      emoji,
      drift: between(random(), -36, 36),
      rise: between(random(), 150, 210),
      size: between(random(), 26, 38),
      durationMs: between(random(), 1900, 2600),
      startX: between(random(), 0.62, 0.9),
    };
    store.setState({ flights: [...flights, flight] });
    timers.setTimeout(() => {
      store.setState({ flights: store.getState().flights.filter((f) => f.id !== flight.id) });
    }, flight.durationMs + 100);

    const now = timers.now();
    const times = (comboTimes.get(emoji) ?? []).filter((t) => now - t <= COMBO_WINDOW_MS);
    times.push(now);
    comboTimes.set(emoji, times);
    if (combo === null && times.length >= COMBO_MIN) {
      const shown: Combo = { id: nextId++, emoji, count: times.length };
      comboTimes.set(emoji, []);
      store.setState({ combo: shown });
      timers.setTimeout(() => {
        if (store.getState().combo?.id === shown.id) store.setState({ combo: null });
      }, COMBO_SHOWN_MS);
    }
  }

  function send(emoji: string): void {
    deps.post(deps.position() ?? 0, emoji);
  }

  function tap(emoji: string): void {
    if (!own.allow('self', timers.now())) return;
    show(emoji);
    send(emoji);
  }

  function stopBurst(): void {
    if (burst) timers.clearInterval(burst.timer);
    burst = null;
  }

  function startBurst(emoji: string): void {
    stopBurst();
    tap(emoji);
    let tick = 0;
    burst = {
      emoji,
      timer: timers.setInterval(() => {
        tick += 1;
        show(emoji);
        if (tick % BURST_SEND_EVERY === 0 && own.allow('self', timers.now())) send(emoji);
      }, BURST_TICK_MS),
    };
  }

  function incoming(messages: readonly RoomMessage[], me: string | null, blocked: ReadonlySet<string>): void {
    for (const m of messages) {
      const sender = m.user_id;
      if (!sender || sender === me || blocked.has(sender)) continue;
      const p = parse(m.text, m.wire_payload);
      if (p.kind !== 'timed_reaction') continue;
      const emoji = reactionEmoji(TIMED_REACTION_EMOJI, p.emoji);
      if (emoji === null) continue;
      const showNow = () => {
        if (others.allow(sender, timers.now())) show(emoji);
      };
      const position = deps.position();
      const ahead = position === null ? 0 : p.seconds - position;
      if (ahead > DELAY_MIN_S && ahead <= DELAY_MAX_S) {
        const handle = timers.setTimeout(() => {
          pending.delete(handle);
          showNow();
        }, ahead * 1000);
        pending.add(handle);
      } else showNow();
    }
  }

  function cancelPending(): void {
    for (const h of pending) timers.clearTimeout(h);
    pending.clear();
  }

  return {
    store,
    show,
    tap,
    startBurst,
    stopBurst,
    bursting: () => burst?.emoji ?? null,
    incoming,
    cancelPending,
  };
}

/** The pointer's emoji on a bar of `count` equal cells. */
export function cellAt(x: number, left: number, width: number, count: number): number {
  if (!(width > 0)) return 0;
  return Math.min(count - 1, Math.max(0, Math.floor(((x - left) / width) * count)));
}
