import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import type { WatchVerdict } from './records';
import { createWatchVerdictStore, type LeaveFlowDeps } from './leave-flow';

const film = { id: 'f1', title: 'Сталкер', poster_url: null };
const verdict = (v: string): WatchVerdict => ({
  verdict: v,
  film,
  completion: 0.9,
  largest_gap_seconds: null,
});

function setup(over: Partial<LeaveFlowDeps> = {}) {
  const log: string[] = [];
  let room: { code: string; hasFilm: boolean } | null = { code: 'NIGHT', hasFilm: true };
  const deps: LeaveFlowDeps = {
    held: () => room,
    verdict: vi.fn(async () => verdict('ask')),
    leave: vi.fn(async () => {
      log.push('leave');
      room = null;
    }),
    record: vi.fn((id: string, w: boolean) => void log.push(`record ${id} ${w}`)),
    lookForEvening: vi.fn(() => void log.push('evening')),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    ...over,
  };
  const store = createWatchVerdictStore(deps);
  const after = vi.fn(() => void log.push('after'));
  return { store, deps, log, after, setRoom: (r: typeof room) => (room = r) };
}

describe('the leave flow', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('leaves at once without a request when the room has no film', async () => {
    const t = setup();
    t.setRoom({ code: 'NIGHT', hasFilm: false });
    await t.store.getState().leaveFlow(t.after);
    expect(t.deps.verdict).not.toHaveBeenCalled();
    expect(t.log).toEqual(['leave', 'after', 'evening']);
  });

  it.each([
    ['Да', true, ['record f1 true', 'leave', 'after', 'evening']],
    ['Нет', false, ['record f1 false', 'leave', 'after', 'evening']],
    ['Просто выйти', null, ['leave', 'after', 'evening']],
  ])('asks, and on «%s» records what was said, then leaves', async (_name, answer, log) => {
    const t = setup();
    await t.store.getState().leaveFlow(t.after);
    expect(t.store.getState().question?.verdict.verdict).toBe('ask');
    expect(t.log).toEqual([]);
    t.store.getState().answer(answer);
    await vi.runAllTimersAsync();
    expect(t.store.getState().question).toBeNull();
    expect(t.log).toEqual(log);
  });

  it('a "watched" verdict leaves by itself 1600 ms after it shows, recording nothing', async () => {
    const t = setup({ verdict: async () => verdict('watched') });
    await t.store.getState().leaveFlow(t.after);
    expect(t.store.getState().question).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1599);
    expect(t.log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.log).toEqual(['leave', 'after', 'evening']);
    expect(t.deps.record).not.toHaveBeenCalled();
  });

  it.each([
    ['a verdict of nothing to ask', async () => verdict('none')],
    ['an unknown verdict', async () => verdict('maybe')],
    ['a failure', async () => Promise.reject(new ApiError(503))],
    ['a verdict that never comes', () => new Promise<WatchVerdict>(() => {})],
  ])('leaves after %s without asking, within 2500 ms', async (_name, answer) => {
    const t = setup({ verdict: answer });
    const flow = t.store.getState().leaveFlow(t.after);
    expect(t.store.getState().checking).toBe(true);
    await vi.advanceTimersByTimeAsync(2500);
    await flow;
    expect(t.store.getState()).toMatchObject({ checking: false, question: null });
    expect(t.log).toEqual(['leave', 'after', 'evening']);
  });

  it('does nothing more when the room changed while the verdict was on its way', async () => {
    let give!: (v: WatchVerdict) => void;
    const t = setup({ verdict: () => new Promise((r) => (give = r)) });
    const flow = t.store.getState().leaveFlow(t.after);
    t.setRoom({ code: 'OTHER', hasFilm: true });
    give(verdict('ask'));
    await flow;
    expect(t.store.getState().question).toBeNull();
    expect(t.log).toEqual([]);
  });

  it('a second leave while the verdict is asked for leaves at once, with one request', async () => {
    let give!: (v: WatchVerdict) => void;
    const ask = vi.fn(() => new Promise<WatchVerdict>((r) => (give = r)));
    const t = setup({ verdict: ask });
    const first = t.store.getState().leaveFlow(t.after);
    await t.store.getState().leaveFlow();
    expect(t.log).toEqual(['leave', 'evening']);
    give(verdict('ask'));
    await first;
    expect(ask).toHaveBeenCalledOnce();
    expect(t.store.getState().question).toBeNull();
  });
});
