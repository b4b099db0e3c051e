import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PlaybackOp } from '../api';
import type { PlayerCommand, PlayerEvent } from '../players/types';
import type { PlaybackState } from './records';
import { at, ev, fakeElement, setup, skewed, T0 } from './host-fixture';
import { noRightNotice, UNLOCK_NOTICE, type RoomCommand } from './host-core';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

describe('applying the room state', () => {
  it('sends nothing before the player is ready, then the state on ready and on every new state', () => {
    const { r, core, take } = setup();
    r.set({ playback: at(1, 30, false) });
    core.onMessage(ev('state', 0, false));
    expect(take()).toEqual([]);
    core.onMessage(ev('bridge_ready', 0, false));
    expect(take()).toEqual([{ cmd: 'applystate', t: 30, playing: false }]);
    r.set({ playback: at(1, 30, false) }); // the same state again: nothing new
    expect(take()).toEqual([]);
    r.set({ playback: at(2, 12, true) });
    expect(take()).toEqual([{ cmd: 'applystate', t: 12, playing: true }]);
    core.dispose();
  });

  it('works in service time: a computer whose clock is 7 s ahead still targets the room position', () => {
    const { r, core, take } = setup(skewed(7000));
    r.set({ playback: at(1, 30, true) });
    core.onMessage(ev('bridge_ready', 0, false));
    const [cmd] = take() as [Extract<PlayerCommand, { cmd: 'applystate' }>];
    expect(cmd.t).toBeCloseTo(30, 1);
    core.dispose();
  });
});

describe('the correction tick', () => {
  function ready(room: PlaybackState, report: PlayerEvent) {
    const s = setup();
    s.r.set({ playback: room });
    s.core.onMessage(ev('bridge_ready', 0, false));
    s.core.onMessage(report);
    s.take();
    return s;
  }

  it('puts a paused player back to the playing room at the next tick, unless the viewer just acted', () => {
    const a = ready(at(1, 50, true), ev('state', 50, false));
    vi.advanceTimersByTime(400);
    expect(a.take()).toEqual([{ cmd: 'applystate', t: 50.4, playing: true }]);
    a.core.dispose();

    const b = ready(at(1, 50, true, { is_playing: false }), ev('state', 50, false));
    b.r.rights = []; // the viewer may not start it: put back, then left alone for 1200 ms
    b.core.onMessage(ev('play', 50, true, { origin: 'user' }));
    b.core.onMessage(ev('state', 50, true));
    expect(b.take()).toEqual([{ cmd: 'applystate', t: 50, playing: false }]);
    vi.advanceTimersByTime(800);
    expect(b.take()).toEqual([]);
    vi.advanceTimersByTime(400);
    expect(b.take()).toEqual([{ cmd: 'applystate', t: 50, playing: false }]);
    b.core.dispose();
  });

  it('seeks a drifted player and says when it gives up catching the room', () => {
    const { core, take } = ready(at(1, 50, true), ev('state', 51.5, true));
    const seen: string[] = [];
    for (let i = 0; i < 8; i++) {
      vi.advanceTimersByTime(400);
      // The player keeps its 1.5 s lead: each seek is reported back as where it ends up.
      core.onMessage(ev('state', 51.5 + (i + 1) * 0.4, true));
      seen.push(
        take()
          .map((c) => c.cmd)
          .join() || '—',
      );
    }
    expect(seen).toEqual(['seek', '—', '—', 'seek', '—', '—', '—', '—']);
    expect(core.view.getState().degraded).toBe(true);
    core.dispose();
  });

  it('counts a player at its end as in step while the room is at or past the end', () => {
    const s = ready(at(1, 119.8, true), ev('state', 119.8, true, { duration: 120 }));
    s.core.onMessage(ev('ended', 120, false, { duration: 120 }));
    s.core.onMessage(ev('pause', 120, false, { duration: 120 })); // some players say pause as well
    vi.advanceTimersByTime(4000);
    expect(s.take()).toEqual([]);
    // A player left behind is sent to the end, not past it.
    s.core.onMessage(ev('state', 100, true, { duration: 120 }));
    vi.advanceTimersByTime(400);
    expect(s.take()).toEqual([{ cmd: 'seek', t: 120 }]);
    s.core.dispose();
  });

  it('skips ticks while the browser waits for a click, and goes on after a playing report', () => {
    const { core, take } = ready(at(1, 10, true), ev('state', 10, false));
    core.onMessage(ev('unlock_required', 10, false));
    expect(core.view.getState()).toMatchObject({ awaitingUnlock: true, notice: UNLOCK_NOTICE });
    vi.advanceTimersByTime(2000);
    expect(take()).toEqual([]);
    core.onMessage(ev('play', 3, true, { origin: 'user' })); // the click starts it somewhere else
    expect(core.view.getState().awaitingUnlock).toBe(false);
    vi.advanceTimersByTime(1200);
    const [first] = take();
    expect(first).toMatchObject({ cmd: 'seek' });
    // To where the room is (it has played on from 10 s meanwhile), not where the click left it.
    expect((first as { t: number }).t).toBeGreaterThan(12);
    expect((first as { t: number }).t).toBeLessThanOrEqual(10 + (Date.now() - T0) / 1000);
    core.dispose();
  });
});

describe("the viewer's actions", () => {
  it.each<[string, PlaybackOp[], PlaybackState, PlayerEvent, RoomCommand | null, PlayerCommand[]]>([
    [
      'a pause without the pause right: not sent, put back',
      ['seek'],
      at(1, 40, true),
      ev('pause', 40, false, { origin: 'user' }),
      null,
      [{ cmd: 'applystate', t: 40, playing: true }],
    ],
    [
      'a pause with it',
      ['pause'],
      at(1, 40, true),
      ev('pause', 40, false, { origin: 'user' }),
      { op: 'pause', t: 40 },
      [],
    ],
    [
      'a play while the room plays',
      ['pause'],
      at(1, 40, true),
      ev('play', 40, true, { origin: 'user' }),
      null,
      [],
    ],
    ['a seek of 0.5 s', ['seek'], at(1, 40, false), ev('seeked', 40.5, false, { origin: 'user' }), null, []],
    [
      'a seek of 5 s',
      ['seek'],
      at(1, 40, false),
      ev('seeked', 45, false, { origin: 'user' }),
      { op: 'seek', t: 45, playing: false },
      [],
    ],
    ['a seek the host caused', [], at(1, 40, false), ev('seeked', 45, false, { origin: 'remote' }), null, []],
  ])('%s', async (_n, rights, room, event, asked, sent) => {
    const { r, core, take } = setup({ rights });
    r.set({ playback: room });
    core.onMessage(ev('bridge_ready', 40, room.is_playing));
    take();
    core.onMessage(event);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.asked.mock.calls[0]?.[0] ?? null).toEqual(asked);
    expect(take()).toEqual(sent);
    if (!rights.includes('pause') && event.name === 'pause') {
      expect(core.view.getState().notice).toBe(noRightNotice('pause'));
      expect(noRightNotice('seek')).toBe(
        'Ведущий не выдал вам право на перемотку — видео идёт как у всей комнаты.',
      );
    }
    core.dispose();
  });

  it('puts the player back and tells why when the room refuses a command', async () => {
    const { r, core, take } = setup();
    r.set({ playback: at(1, 40, false) });
    core.onMessage(ev('bridge_ready', 40, false));
    take();
    r.asked.mockResolvedValueOnce('Нет связи с сервисом.');
    await core.command({ op: 'play', t: 40 });
    expect(core.view.getState().notice).toBe('Комната не получила команду: Нет связи с сервисом.');
    expect(take()).toEqual([{ cmd: 'applystate', t: 40, playing: false }]);
    core.dispose();
  });

  it('drops a refusal meant for the previous player: the new one is neither reset nor told it', async () => {
    const { r, core, take } = setup();
    r.set({ playback: at(1, 40, false) });
    core.onMessage(ev('bridge_ready', 40, false));
    let refuse = (_why: string) => {};
    r.asked.mockReturnValueOnce(new Promise((done) => (refuse = done)));
    const asked = core.command({ op: 'play', t: 40 });

    const next: PlayerCommand[] = [];
    core.attach({ send: (c) => next.push(c) });
    r.set({ playback: at(2, 0, false, { media_epoch: 1 }) });
    core.onMessage(ev('bridge_ready', 0, false));
    expect(next).toEqual([{ cmd: 'applystate', t: 0, playing: false }]);
    next.length = 0;

    refuse('Нет связи с сервисом.');
    await asked;
    expect(core.view.getState().notice).toBeNull();
    expect(next).toEqual([]);
    expect(take().filter((c) => c.cmd === 'applystate')).toEqual([
      { cmd: 'applystate', t: 40, playing: false },
    ]);
    core.dispose();
  });

  it('steps by 10 s from the shown position, never below 0 nor past the known end', async () => {
    const { r, core } = setup();
    r.set({ playback: at(1, 5, true) });
    core.onMessage(ev('bridge_ready', 5, true));
    for (const [shownT, duration, delta, to] of [
      [5, 0, -10, 0],
      [5, 0, 10, 15],
      [115, 120, 10, 120],
    ]) {
      core.onMessage(ev('state', shownT, true, { duration }));
      core.seekBy(delta);
      await vi.advanceTimersByTimeAsync(0);
      expect(r.asked.mock.lastCall?.[0]).toEqual({ op: 'seek', t: to, playing: true });
    }
    core.togglePlay();
    expect(r.asked.mock.lastCall?.[0]).toEqual({ op: 'pause', t: 115 });
    core.dispose();
  });

  it("anchors the bar's pause and steps where the player is now, not at its last report", async () => {
    const { r, core } = setup();
    r.set({ playback: at(1, 20, true) });
    core.onMessage(ev('bridge_ready', 20, true));
    core.onMessage(ev('state', 20, true));
    // The next report is up to 400 ms away; 350 ms have passed.
    await vi.advanceTimersByTimeAsync(350);
    core.togglePlay();
    expect(r.asked.mock.lastCall?.[0].op).toBe('pause');
    expect(r.asked.mock.lastCall?.[0].t).toBeCloseTo(20.35, 3);
    core.seekBy(10);
    expect(r.asked.mock.lastCall?.[0].t).toBeCloseTo(30.35, 3);
    core.dispose();
  });

  it("takes the player's own clock when it has one", () => {
    const element = fakeElement(30.2);
    const { r, core } = setup({ element });
    r.set({ playback: at(1, 30, true) });
    core.onMessage(ev('bridge_ready', 30, true));
    core.onMessage(ev('state', 29, true));
    core.togglePlay();
    expect(r.asked.mock.lastCall?.[0].t).toBeCloseTo(30.2, 3);
    core.dispose();
  });
});

describe('player reports', () => {
  it('reports a known length and shows player errors', () => {
    const { core, reportDuration } = setup();
    core.onMessage(ev('state', 3, true));
    expect(reportDuration).not.toHaveBeenCalled();
    core.onMessage(ev('state', 3, true, { duration: 120.4 }));
    expect(reportDuration).toHaveBeenCalledWith(expect.objectContaining({ room_code: 'ROOM1' }), 120.4);
    expect(core.view.getState().shown).toEqual({ t: 3, playing: true, duration: 120.4 });
    core.onMessage(ev('provider_error', 0, false, { detail: 'файл не открылся' }));
    expect(core.view.getState().notice).toBe('Плеер сообщил об ошибке: файл не открылся.');
    core.onMessage(ev('bridge_error', 0, false));
    expect(core.view.getState().notice).toBe('Плеер сообщил об ошибке.');
    core.attach({ send: () => {} }); // a new link clears it
    expect(core.view.getState().notice).toBeNull();
    core.dispose();
  });
});

describe('the start after a countdown', () => {
  // The player's own clock says where the video really is; a busy computer starts it late.
  it.each<[string, number, boolean, PlayerCommand[]]>([
    ['began 0.4 s late: put on the room once', -0.4, true, [{ cmd: 'seek', t: 1 }]],
    ['began 0.3 s early: put on the room once', 0.3, true, [{ cmd: 'seek', t: 1 }]],
    ['began 0.1 s late: left alone', -0.1, true, []],
    ['the room has not started: nothing yet', -0.4, false, []],
  ])('after a countdown start, a video that %s', (_n, offS, roomPlays, after) => {
    const el = fakeElement(0);
    const { r, core, take } = setup({ rights: ['play'], element: el });
    r.set({ playback: at(1, 0, false) });
    core.onMessage(ev('bridge_ready', 0, false));
    r.set({ countdown: Date.now() + 100 });
    vi.advanceTimersByTime(100);
    if (roomPlays) r.set({ playback: { ...at(2, 0, true), anchor_updated_at_ms: Date.now() } });
    vi.advanceTimersByTime(1000);
    el.jump(1 + offS - el.position());
    take();
    // A play event carries no news of the start; the first moving state does.
    core.onMessage(ev('play', el.position(), true));
    expect(take()).toEqual([]);
    core.onMessage(ev('state', el.position(), true));
    expect(take()).toEqual(after);
    core.onMessage(ev('state', el.position(), true));
    expect(take()).toEqual([]); // once
    core.dispose();
  });
});

describe('the fine trim', () => {
  /** A room playing from 30 s at the start; the element `offS` seconds off it (negative: behind), playing. */
  function trimming(offS: number, official = false) {
    const element = fakeElement(30 + offS);
    const s = setup(official ? {} : { element });
    s.r.set({ playback: at(1, 30, true) });
    s.core.onMessage(ev('bridge_ready', 30 + offS, true));
    s.core.onMessage(ev('state', 30 + offS, true));
    s.take();
    const drift = () => element.position() - (30 + (Date.now() - T0) / 1000);
    return { ...s, element, drift };
  }
  const rates = (cmds: PlayerCommand[]) => cmds.map((c) => (c.cmd === 'rate' ? c.rate : c.cmd));

  it.each([
    ['in band', -0.03, (r: (number | string)[]) => expect(r).toEqual([])],
    [
      'lagging',
      -0.2,
      (r: (number | string)[]) => {
        expect(r[0]).toBeGreaterThan(1);
        expect(r.every((x) => typeof x === 'number' && x >= 1 && x <= 1.1)).toBe(true);
      },
    ],
    [
      'leading',
      0.2,
      (r: (number | string)[]) => {
        expect(r[0]).toBeLessThan(1);
        expect(r.every((x) => typeof x === 'number' && x <= 1 && x >= 0.9)).toBe(true);
      },
    ],
    [
      'leading 0.8 s, below the seek threshold',
      0.8,
      (r: (number | string)[]) => {
        expect(r[0]).toBe(0.9);
        expect(r.every((x) => typeof x === 'number')).toBe(true);
      },
    ],
  ])('%s: nudges the rate only, and back to exactly 1 within 15 ms', (_name, offS, check) => {
    const { core, take, drift } = trimming(offS);
    vi.advanceTimersByTime(20_000);
    const r = rates(take());
    check(r);
    if (r.length) expect(r.at(-1)).toBe(1);
    // Left alone in band, trimmed into the small band otherwise.
    expect(Math.abs(drift())).toBeLessThanOrEqual(r.length ? 0.015 + 1e-9 : Math.abs(offS) + 1e-9);
    core.dispose();
  });

  it('waits for the player to settle after a command before trimming', () => {
    const { core, take } = trimming(-0.2);
    vi.advanceTimersByTime(800);
    expect(take()).toEqual([]);
    vi.advanceTimersByTime(400);
    expect(rates(take())).toEqual([1.1]);
    core.dispose();
  });

  it.each([
    [
      'a new room state',
      (s: ReturnType<typeof trimming>) => s.r.set({ playback: at(2, 50, true) }),
      'applystate',
    ],
    [
      "the viewer's pause",
      (s: ReturnType<typeof trimming>) =>
        s.core.onMessage(ev('pause', s.element.position(), false, { origin: 'user' })),
      'nothing',
    ],
    ["the viewer's bar button", (s: ReturnType<typeof trimming>) => s.core.togglePlay(), 'nothing'],
    [
      "the viewer's own small seek, which the room is not told",
      (s: ReturnType<typeof trimming>) =>
        s.core.onMessage(ev('seeked', s.element.position() + 0.5, true, { origin: 'user' })),
      'nothing',
    ],
    [
      'a drift the controller seeks',
      (s: ReturnType<typeof trimming>) => {
        s.element.jump(-1.5);
        s.core.onMessage(ev('state', s.element.position(), true));
        vi.advanceTimersByTime(400);
      },
      'seek',
    ],
    [
      'the room playing at another rate',
      (s: ReturnType<typeof trimming>) => {
        const here = { anchor_position_ms: 30_000 + Date.now() - T0, anchor_updated_at_ms: Date.now() };
        s.r.set({ playback: at(1, 30, true, { ...here, playback_rate: 1.5 }) });
        vi.advanceTimersByTime(400);
      },
      'nothing',
    ],
  ])('%s mid-trim puts the rate back to 1 first', (_name, act, then) => {
    const s = trimming(-0.3);
    vi.advanceTimersByTime(1200);
    expect(rates(s.take())).toEqual([1.1]);
    act(s);
    const r = rates(s.take());
    expect(r[0]).toBe(1);
    expect(r.slice(1)).toEqual(then === 'nothing' ? [] : [then]);
    s.core.dispose();
  });

  it('never sends a rate to a player that cannot take one', () => {
    const { core, take } = trimming(-0.5, true);
    for (let i = 0; i < 20; i++) {
      vi.advanceTimersByTime(400);
      core.onMessage(ev('state', 29.5 + (Date.now() - T0) / 1000, true));
    }
    expect(take()).toEqual([]);
    core.dispose();
  });
});
