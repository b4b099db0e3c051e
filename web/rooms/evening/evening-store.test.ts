import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { localArea } from '../../kit/local-store';
import type { Evening } from './records';
import { createEveningStore, LAST_SHOWN_KEY, type EveningDeps } from './evening-store';

const NOW = Date.parse('2026-12-14T22:00:00Z');
const jpeg = () => new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3])], { type: 'image/jpeg' });
const evening = (id: string, hoursAgo: number): Evening => ({
  id,
  started_at: new Date(NOW - hoursAgo * 3_600_000).toISOString(),
});

function setup(latest: EveningDeps['latest'], picture: EveningDeps['picture'] = async () => jpeg()) {
  const deps: EveningDeps = {
    latest: vi.fn(latest),
    picture: vi.fn(picture),
    storage: localArea,
    now: () => NOW,
    wait: (ms) => new Promise((r) => setTimeout(r, ms)),
    objectUrl: vi.fn(() => 'blob:card'),
    revoke: vi.fn(),
  };
  return { deps, store: createEveningStore(deps) };
}

describe('the evening card', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it('shows once per evening: a second leave shows nothing', async () => {
    const t = setup(async () => evening('e1', 2));
    const look = t.store.getState().lookAfterLeave();
    await vi.advanceTimersByTimeAsync(1199);
    expect(t.deps.latest).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await look;
    expect(t.store.getState().card?.id).toBe('e1');
    expect(localStorage.getItem(LAST_SHOWN_KEY)).toBe('e1');
    t.store.getState().close();
    expect(t.deps.revoke).toHaveBeenCalledWith('blob:card');

    const again = setup(async () => evening('e1', 2));
    const second = again.store.getState().lookAfterLeave();
    await vi.runAllTimersAsync();
    await second;
    expect(again.store.getState().card).toBeNull();
    // Nothing to do is final: no second look, no picture fetched.
    expect(again.deps.latest).toHaveBeenCalledOnce();
    expect(again.deps.picture).not.toHaveBeenCalled();
  });

  it.each<[string, EveningDeps['latest'], EveningDeps['picture'] | undefined, number]>([
    ['no evening yet', async () => null, undefined, 2],
    ['a failing service', () => Promise.reject(new ApiError(503)), undefined, 2],
    ['no picture', async () => evening('e2', 1), async () => null, 2],
    ['a picture that is no JPEG', async () => evening('e2', 1), async () => new Blob(['<html>']), 2],
    ['an evening 12 hours old', async () => evening('e3', 12), undefined, 1],
    ['an evening with an unreadable start', async () => ({ id: 'e4', started_at: 'вчера' }), undefined, 1],
  ])('shows nothing for %s (looks %i times)', async (_name, latest, picture, looks) => {
    const t = setup(latest, picture);
    const look = t.store.getState().lookAfterLeave();
    await vi.runAllTimersAsync();
    await look;
    expect(t.store.getState().card).toBeNull();
    expect(t.deps.latest).toHaveBeenCalledTimes(looks);
    expect(localStorage.getItem(LAST_SHOWN_KEY)).toBeNull();
  });

  it('looks again 3000 ms after a look that found nothing, and not while a look runs', async () => {
    let ready = false;
    const t = setup(async () => (ready ? evening('e5', 0) : null));
    const look = t.store.getState().lookAfterLeave();
    void t.store.getState().lookAfterLeave();
    await vi.advanceTimersByTimeAsync(1200);
    expect(t.deps.latest).toHaveBeenCalledOnce();
    ready = true;
    await vi.advanceTimersByTimeAsync(2999);
    expect(t.deps.latest).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(1);
    await look;
    expect(t.store.getState().card?.id).toBe('e5');
  });
});
