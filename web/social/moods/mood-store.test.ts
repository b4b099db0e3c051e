import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { createListeners } from '../../kit/listeners';
import { deferred } from '../../kit/testing/deferred';
import type { UserSummary } from '../people';
import type { MoodsApi } from './api';
import { createWatchMoodStore } from './mood-store';
import type { FriendMood, Mood } from './types';

const person = (id: string): UserSummary => ({ id, name: id, username: id, avatar_url: null });
const mood = (over: Partial<Mood> = {}): Mood => ({
  genre: 'any',
  when: 'evening',
  text: 'Хочу посмотреть что-нибудь вечером',
  expires_at: Date.now() + 3_600_000,
  can_invite: true,
  ...over,
});
const entry = (id: string, over: Partial<Mood> = {}): FriendMood => ({ user: person(id), mood: mood(over) });

function setup(answer = { mine: null as Mood | null, friends: [entry('ann'), entry('bob')] }) {
  const account = createListeners();
  const blocked = createListeners<[string]>();
  const restored = createListeners();
  const api = {
    load: vi.fn<MoodsApi['load']>(async () => answer),
    set: vi.fn<MoodsApi['set']>(async (genre, when) => mood({ genre, when })),
    clear: vi.fn<MoodsApi['clear']>(async () => {}),
    invite: vi.fn<MoodsApi['invite']>(async () => 'ROOM1'),
  };
  const store = createWatchMoodStore({
    api,
    tzOffset: () => 180,
    onAccountChange: account.add,
    onBlocked: blocked.add,
    onRestored: restored.add,
  });
  return { store, api, account, blocked, restored };
}

describe('own mood', () => {
  it('sends the genre, the time and the offset east of UTC, and keeps the answer', async () => {
    const { store, api } = setup();
    expect(await store.getState().set('horror', 'night')).toBeNull();
    expect(api.set).toHaveBeenCalledWith('horror', 'night', 180);
    expect(store.getState().mine).toMatchObject({ genre: 'horror', when: 'night' });
    expect(await store.getState().clear()).toBeNull();
    expect(store.getState().mine).toBeNull();
  });

  it('answers a failure with its sentence and keeps the mood as it was', async () => {
    const { store, api } = setup();
    store.getState().absorbMine(mood({ genre: 'drama' }));
    api.set.mockRejectedValueOnce(new ApiError(503));
    api.clear.mockRejectedValueOnce(new ApiError(500));
    expect(await store.getState().set('comedy', 'now')).toBe(
      'Не удалось сохранить статус. Сервер сейчас недоступен. Попробуй чуть позже.',
    );
    expect(await store.getState().clear()).toMatch(/^Не удалось убрать статус\. /);
    expect(store.getState().mine?.genre).toBe('drama');
  });

  it('a load that was on its way does not bring back the mood just set', async () => {
    const { store, api } = setup();
    const late = deferred<Awaited<ReturnType<MoodsApi['load']>>>();
    api.load.mockReturnValueOnce(late.promise);
    const loading = store.getState().load();
    await store.getState().set('anime', 'now');
    late.resolve({ mine: mood({ genre: 'drama' }), friends: [] });
    await loading;
    expect(store.getState().mine?.genre).toBe('anime');
  });
});

describe('invitations', () => {
  it('runs one invitation per friend at a time and writes the room into their mood', async () => {
    const { store, api } = setup();
    await store.getState().load();
    const answer = deferred<string>();
    api.invite.mockReturnValueOnce(answer.promise);
    const first = store.getState().invite('ann');
    const second = store.getState().invite('ann');
    const other = store.getState().invite('bob');
    expect(api.invite.mock.calls).toEqual([['ann'], ['bob']]);
    expect(store.getState().inviting).toEqual({ ann: true, bob: true });
    answer.resolve('R42');
    await Promise.all([first, second, other]);
    expect(store.getState().inviting).toEqual({});
    const rooms = store.getState().friends.map((f) => [f.user.id, f.mood.room_code]);
    expect(rooms).toEqual([
      ['ann', 'R42'],
      ['bob', 'ROOM1'],
    ]);
  });

  it('keeps a failure for that friend and clears it when asked again', async () => {
    const { store, api } = setup();
    await store.getState().load();
    api.invite.mockRejectedValueOnce(new ApiError(403, 'Он не принимает приглашения.'));
    await store.getState().invite('ann');
    expect(store.getState().errors).toEqual({ ann: 'Не удалось позвать. Он не принимает приглашения.' });
    expect(store.getState().friends[0].mood.room_code).toBeUndefined();
    const again = deferred<string>();
    api.invite.mockReturnValueOnce(again.promise);
    const running = store.getState().invite('ann');
    expect(store.getState().errors.ann).toBe('');
    again.resolve('R7');
    await running;
    expect(store.getState().errors.ann).toBe('');
  });
});

describe('what other screens and signals tell it', () => {
  it('absorbs a profile mood at the front, and drops the person when they have none', () => {
    const { store } = setup();
    store.setState({ friends: [entry('ann'), entry('bob')] });
    store.getState().absorb(person('bob'), mood({ text: 'Новое' }));
    expect(store.getState().friends.map((f) => `${f.user.id}:${f.mood.text}`)).toEqual([
      'bob:Новое',
      'ann:Хочу посмотреть что-нибудь вечером',
    ]);
    store.getState().absorb(person('ann'), null);
    expect(store.getState().friends.map((f) => f.user.id)).toEqual(['bob']);
  });

  it('forgets everything for another account and drops answers meant for the previous one', async () => {
    const { store, api, account } = setup();
    await store.getState().load();
    const invite = deferred<string>();
    const load = deferred<Awaited<ReturnType<MoodsApi['load']>>>();
    api.invite.mockReturnValueOnce(invite.promise);
    api.load.mockReturnValueOnce(load.promise);
    const inviting = store.getState().invite('ann');
    const loading = store.getState().load();
    account.emit();
    expect(store.getState()).toMatchObject({ mine: null, friends: [], inviting: {}, errors: {} });
    invite.resolve('OLD');
    load.resolve({ mine: mood(), friends: [entry('zed')] });
    await Promise.all([inviting, loading]);
    expect(store.getState()).toMatchObject({ mine: null, friends: [], inviting: {}, errors: {} });
  });

  it('drops a blocked person, and loads again after a failed load when the connection returns', async () => {
    const { store, api, blocked, restored } = setup();
    api.load.mockRejectedValueOnce(new Error('offline'));
    await store.getState().load();
    expect(store.getState().friends).toEqual([]);
    restored.emit();
    await vi.waitFor(() => expect(store.getState().friends).toHaveLength(2));
    restored.emit();
    expect(api.load).toHaveBeenCalledTimes(2);
    blocked.emit('ann');
    expect(store.getState().friends.map((f) => f.user.id)).toEqual(['bob']);
  });
});
