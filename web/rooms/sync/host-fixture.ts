// What the player host's tests share: a room changed by hand, room states and player reports, a
// computer with a skewed clock, a video element's clock, and a host attached to a recording player.
import { vi } from 'vitest';
import type { PlaybackOp } from '../api';
import { ServerClock } from '../clock';
import type { PlayerCommand, PlayerEvent } from '../players/types';
import { room as baseRoom, state } from '../testing/room-harness';
import { pageTimers, type Timers } from '../timers';
import type { PlaybackState } from './records';
import { createPlayerHostCore, type HostRoom, type RoomCommand } from './host-core';
import type { OnConflict } from './playback-slice';

export const T0 = Date.UTC(2026, 11, 14, 18, 0, 0);

/** A room the host reads, changed by hand. */
export function fakeRoom(rights: PlaybackOp[] = ['play', 'pause', 'seek']) {
  const listeners = new Set<() => void>();
  const r = {
    playback: null as PlaybackState | null,
    countdown: null as number | null,
    rights,
    /** Every room command the host sent, with how a conflict is to be taken when it said. */
    asked: vi.fn(async (_cmd: RoomCommand, _onConflict?: OnConflict): Promise<string | null> => null),
    set(patch: { playback?: PlaybackState | null; countdown?: number | null }) {
      Object.assign(r, patch);
      for (const l of listeners) l();
    },
  };
  const host: HostRoom = {
    playback: () => r.playback,
    room: () => ({
      ...baseRoom,
      current_media: {
        id: 'm1',
        source_type: 'direct_url',
        source_value: 'x',
        title: null,
        thumbnail_url: null,
      },
    }),
    countdown: () => r.countdown,
    may: (op) => r.rights.includes(op),
    play: (t, onConflict) => r.asked({ op: 'play', t }, onConflict),
    pause: (t) => r.asked({ op: 'pause', t }),
    seek: (t, playing) => r.asked({ op: 'seek', t, playing }),
    subscribe: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
  };
  return { r, host };
}

/** A room state anchored at `t` seconds at the tests' start (service time), playing or not. */
export const at = (seq: number, t: number, playing: boolean, extra: Partial<PlaybackState> = {}) =>
  state(seq, 0, {
    is_playing: playing,
    anchor_position_ms: t * 1000,
    anchor_updated_at_ms: T0,
    ...extra,
  });

export const ev = (
  name: string,
  t: number,
  playing: boolean,
  extra: Partial<PlayerEvent> = {},
): PlayerEvent => ({
  type: name === 'state' ? 'state' : 'event',
  name,
  origin: 'auto',
  t,
  playing,
  duration: 0,
  ...extra,
});

/** A computer whose own clock is `skewMs` off, with a clock sample that has found it out. */
export function skewed(skewMs: number) {
  const local = () => Date.now() + skewMs;
  const clock = new ServerClock(local);
  clock.addSample(local() - 20, Date.now() - 10, Date.now() - 10, local());
  return { clock, timers: { ...pageTimers, now: local } };
}

/** A video element's clock: moves with time at its play rate; rate commands change that rate. */
export function fakeElement(t: number) {
  let base = t;
  let since = Date.now();
  let rate = 1;
  const el = {
    position: () => base + ((Date.now() - since) / 1000) * rate,
    setRate(next: number) {
      base = el.position();
      since = Date.now();
      rate = next;
    },
    jump(byS: number) {
      base += byS;
    },
  };
  return el;
}

export function setup(
  opts: {
    rights?: PlaybackOp[];
    clock?: ServerClock;
    timers?: Timers;
    element?: ReturnType<typeof fakeElement>;
  } = {},
) {
  const { r, host } = fakeRoom(opts.rights);
  const sent: PlayerCommand[] = [];
  const reportDuration = vi.fn();
  const core = createPlayerHostCore({
    room: host,
    clock: opts.clock ?? new ServerClock(),
    timers: opts.timers ?? pageTimers,
    reportDuration,
  });
  const el = opts.element;
  core.attach({
    send: (c) => {
      sent.push(c);
      if (c.cmd === 'rate') el?.setRate(c.rate);
    },
    ...(el ? { position: el.position } : {}),
  });
  const take = () => sent.splice(0);
  return { r, core, take, reportDuration };
}
