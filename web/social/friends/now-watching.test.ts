import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { createListeners } from '../../kit/listeners';
import { createPoller } from '../../kit/poller';
import { cardPeople } from './now-watching';
import { createNowWatchingFeed, NOW_WATCHING_POLL_MS } from './now-watching-feed';
import { parseNowWatching, type NowWatchingEntry } from './types';

const entry = (coWatchers: string[], total: number): NowWatchingEntry => ({
  user: { id: 'f', name: 'Друг', username: null, avatar_url: null },
  now_watching: {
    room_code: 'ABC',
    room_name: 'Кино',
    media_title: '',
    co_watchers: coWatchers.map((id) => ({ user_id: id, name: id, avatar_url: null })),
    co_watchers_total: total,
    is_joinable: true,
  },
});

describe('the people on a card', () => {
  // co-watchers as the service lists them (may include the friend "f"), the room's total → avatars, "+N".
  it.each([
    [[], 1, 0, 0],
    [['f'], 1, 0, 0],
    [['a'], 2, 1, 0],
    [['f', 'a', 'b'], 3, 2, 0],
    [['a', 'b'], 5, 2, 2],
    [['a', 'b', 'c', 'd', 'e'], 6, 3, 2],
    [['f', 'a', 'b', 'c', 'd'], 5, 3, 1],
    [['a', 'b', 'c', 'd'], 12, 3, 8],
    [['a', 'b', 'c'], 2, 3, 0],
  ])('%j of %i: %i avatars, +%i', (co, total, avatars, more) => {
    const people = cardPeople(entry(co, total));
    expect(people.shown).toHaveLength(avatars);
    expect(people.more).toBe(more);
    expect(people.listed.some((c) => c.user_id === 'f')).toBe(false);
  });
});

describe('now-watching answers', () => {
  const good = {
    user: { id: 'u1', name: 'Аня' },
    now_watching: {
      room_code: 'K7X2',
      room_name: 'Вечер',
      media_title: 'Фильм',
      co_watchers: [{ user_id: 'u2', name: 'Б', avatar_url: 'javascript:x' }, { name: 'без id' }],
      co_watchers_total: 3,
      is_joinable: true,
    },
  };
  const withNw = (patch: object) => ({ ...good, now_watching: { ...good.now_watching, ...patch } });

  it('drops a record it cannot show and keeps the rest', () => {
    const list = parseNowWatching([
      withNw({ room_code: '../../x' }),
      { ...good, user: { name: 'нет id' } },
      'garbage',
      good,
      withNw({ room_code: 'Z9' }),
    ]);
    expect(list?.map((e) => e.now_watching.room_code)).toEqual(['K7X2', 'Z9']);
    expect(list?.[0].now_watching.co_watchers).toEqual([{ user_id: 'u2', name: 'Б', avatar_url: null }]);
  });

  it.each([
    [{ co_watchers_total: -4 }, 2],
    [{ co_watchers_total: 1e12 }, 2],
    [{ co_watchers_total: Number.NaN }, 2],
    [{ co_watchers_total: '7' }, 2],
    [{ co_watchers_total: 7 }, 7],
  ])('a count %j becomes %i', (patch, total) => {
    expect(parseNowWatching([withNw(patch)])?.[0].now_watching.co_watchers_total).toBe(total);
  });

  it('takes text as text of a sane length, and a joinable flag only when it is true', () => {
    const [e] = parseNowWatching([
      withNw({ room_name: 7, media_title: 'x'.repeat(999), is_joinable: 'yes' }),
    ])!;
    expect(e.now_watching.room_name).toBe('');
    expect(e.now_watching.media_title.length).toBeLessThanOrEqual(161);
    expect(e.now_watching.is_joinable).toBe(false);
  });
});

describe('now-watching polling', () => {
  let visible: boolean;
  let visibility: ReturnType<typeof createListeners>;
  let restored: ReturnType<typeof createListeners>;
  let account: ReturnType<typeof createListeners>;
  const nowWatching = vi.fn<() => Promise<NowWatchingEntry[]>>();

  beforeEach(() => {
    vi.useFakeTimers();
    visible = true;
    visibility = createListeners();
    restored = createListeners();
    account = createListeners();
    nowWatching.mockReset().mockResolvedValue([entry(['a'], 2)]);
  });
  afterEach(() => vi.useRealTimers());

  const feed = () =>
    createNowWatchingFeed({
      api: { nowWatching },
      poller: (o) => createPoller({ ...o, isVisible: () => visible, onVisibilityChange: visibility.add }),
      onAccountChange: account.add,
      onRestored: restored.add,
    });
  const setVisible = (v: boolean) => {
    visible = v;
    visibility.emit();
  };

  it('asks on opening and every 75 s while seen, never while hidden, and at once when seen again', async () => {
    const f = feed();
    f.getState().start();
    await vi.advanceTimersByTimeAsync(0);
    expect(nowWatching).toHaveBeenCalledTimes(1);
    expect(f.getState().items).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS);
    expect(nowWatching).toHaveBeenCalledTimes(2);

    setVisible(false);
    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS * 3);
    expect(nowWatching).toHaveBeenCalledTimes(2);

    await vi.advanceTimersByTimeAsync(10_000);
    setVisible(true);
    expect(nowWatching).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS - 1);
    expect(nowWatching).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(nowWatching).toHaveBeenCalledTimes(4);

    f.getState().stop();
    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS * 2);
    setVisible(true);
    expect(nowWatching).toHaveBeenCalledTimes(4);
  });

  it('keeps the last items on a failure, and asks at once when the connection returns', async () => {
    const f = feed();
    f.getState().start();
    await vi.advanceTimersByTimeAsync(0);
    nowWatching.mockRejectedValueOnce(new ApiError(503));
    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS);
    expect(f.getState()).toMatchObject({ failed: true, items: [expect.anything()] });
    restored.emit();
    await vi.advanceTimersByTimeAsync(0);
    expect(nowWatching).toHaveBeenCalledTimes(3);
    expect(f.getState().failed).toBe(false);
    f.getState().stop();
  });

  it('another account starts empty and an answer still out for the previous one is dropped', async () => {
    const f = feed();
    f.getState().start();
    await vi.advanceTimersByTimeAsync(0);
    let late!: (e: NowWatchingEntry[]) => void;
    nowWatching.mockReturnValueOnce(new Promise((r) => (late = r))).mockResolvedValueOnce([]);
    await vi.advanceTimersByTimeAsync(NOW_WATCHING_POLL_MS);
    account.emit();
    await vi.advanceTimersByTimeAsync(0);
    late([entry(['x'], 2)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(f.getState().items).toEqual([]);
    f.getState().stop();
  });
});
