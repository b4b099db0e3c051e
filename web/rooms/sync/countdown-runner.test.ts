// The shared countdown as the player host runs it: the late-start window, the start at the target
// itself and once, the faces on the service clock, and no timer left behind.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PlaybackOp } from '../api';
import type { PlayerCommand } from '../players/types';
import { at, ev, setup, skewed, T0 } from './host-fixture';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

describe('the countdown', () => {
  /** The commands that start the own player. */
  const starts = (cmds: PlayerCommand[]) =>
    cmds.filter((c) => c.cmd === 'play' || c.cmd === 'seek' || (c.cmd === 'applystate' && c.playing));

  // A start read late begins, here and in the room, where the video would be had it started on time.
  it.each<[string, number, PlaybackOp[], boolean, PlayerCommand[], number | null]>([
    [
      '1.5 s in the past: starts once 1.5 s in, and asks the room for that',
      -1500,
      ['play'],
      false,
      [{ cmd: 'seek', t: 1.5 }, { cmd: 'play' }],
      1.5,
    ],
    ['2.5 s in the past: nothing', -2500, ['play'], false, [], null],
    [
      'without the right: only the own player starts',
      -1500,
      [],
      false,
      [{ cmd: 'seek', t: 1.5 }, { cmd: 'play' }],
      null,
    ],
    ['the room already plays: nothing to ask', -1500, ['play'], true, [{ cmd: 'play' }], null],
  ])('a target %s', async (_n, offset, rights, playing, started, asked) => {
    const { r, core, take } = setup({ rights });
    r.set({ playback: at(1, 0, playing) });
    core.onMessage(ev('bridge_ready', 0, playing));
    take();
    r.set({ countdown: Date.now() + offset });
    await vi.advanceTimersByTimeAsync(2000);
    expect(starts(take())).toEqual(started);
    expect(r.asked.mock.calls).toEqual(asked === null ? [] : [[{ op: 'play', t: asked }, 'yield']]);
    core.dispose();
  });

  it.each([
    ['between two ticks', 130],
    ['on a tick', 400],
  ])('a target %s starts the player and the room at the target itself, from the start', (_n, inMs) => {
    const { r, core, take } = setup({ rights: ['play'] });
    r.set({ playback: at(1, 0, false) });
    core.onMessage(ev('bridge_ready', 0, false));
    take();
    r.set({ countdown: Date.now() + inMs });
    vi.advanceTimersByTime(inMs - 1);
    expect(starts(take())).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(starts(take())).toEqual([{ cmd: 'play' }]);
    expect(r.asked.mock.calls).toEqual([[{ op: 'play', t: 0 }, 'yield']]);
    vi.advanceTimersByTime(2000);
    expect(starts(take())).toEqual([]); // once
    core.dispose();
  });

  it('counts down on the service clock and shows the banner, the digits and the start', () => {
    const { r, core, take } = setup(skewed(-30_000)); // this computer's clock is 30 s behind
    r.set({ playback: at(1, 0, false) });
    core.onMessage(ev('bridge_ready', 0, false));
    take();
    r.set({ countdown: Date.now() + 65_000 }); // a service-clock target
    const faces: string[] = [];
    const started: number[] = [];
    for (let ms = 0; ms <= 66_000; ms += 200) {
      const f = core.view.getState().countdown;
      if (f && faces.at(-1) !== f.text) faces.push(f.text);
      if (take().some((c) => c.cmd === 'play')) started.push(ms);
      vi.advanceTimersByTime(200);
    }
    // The start, 18:01:05 UTC on the service, is 18:00:35 on this computer's clock, and shown so.
    const localStart = new Date(T0 + 65_000 - 30_000).toLocaleTimeString('ru-RU', {
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    });
    expect(faces).toEqual([
      `Сеанс в ${localStart} · через 2 мин`,
      `Сеанс в ${localStart} · через 1 мин`,
      '3',
      '2',
      '1',
      'Поехали!',
    ]);
    expect(started).toEqual([65_000]);
    expect(core.view.getState().countdown).toBeNull();
    core.dispose();
  });

  it('leaves no timer running after the host goes away', () => {
    const { r, core } = setup();
    r.set({ playback: at(1, 0, false), countdown: Date.now() + 60_000 });
    core.onMessage(ev('bridge_ready', 0, false));
    expect(vi.getTimerCount()).toBe(2);
    core.dispose();
    expect(vi.getTimerCount()).toBe(0);
  });
});
