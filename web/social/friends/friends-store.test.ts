import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { createListeners } from '../../kit/listeners';
import type { UserSummary } from '../people';
import { BUSY, createFriendsStore, type FriendsDeps } from './friends-store';
import type { Friendship, FriendshipAnswer } from './types';

const person = (id: string): UserSummary => ({ id, name: id.toUpperCase(), username: id, avatar_url: null });
const rec = (fid: string, uid: string, status: string, direction: string): Friendship => ({
  friendship_id: fid,
  status,
  direction,
  user: person(uid),
});

function setup(lists: { friends?: Friendship[]; requests?: Friendship[] } = {}) {
  const account = createListeners();
  const blocked = createListeners<[string]>();
  const restored = createListeners();
  const api = {
    friends: vi.fn(async () => lists.friends ?? []),
    requests: vi.fn(async () => lists.requests ?? []),
    sendRequest: vi.fn<(id: string) => Promise<FriendshipAnswer>>(),
    accept: vi.fn<(id: string) => Promise<FriendshipAnswer>>(),
    remove: vi.fn(async (_id: string) => {}),
  };
  const deps: FriendsDeps = {
    api,
    onAccountChange: account.add,
    onBlocked: blocked.add,
    onRestored: restored.add,
  };
  const store = createFriendsStore(deps);
  const ids = () => {
    const s = store.getState();
    const of = (l: Friendship[]) => l.map((f) => `${f.friendship_id}:${f.user.id}`);
    return { friends: of(s.friends), incoming: of(s.incoming), outgoing: of(s.outgoing) };
  };
  return { store, api, account, blocked, restored, ids };
}

const loaded = {
  friends: [rec('f1', 'ann', 'accepted', 'outgoing')],
  requests: [rec('r1', 'ivan', 'pending', 'incoming'), rec('r2', 'olga', 'pending', 'outgoing')],
};

describe('load', () => {
  it('splits requests by direction and keeps only accepted friends', async () => {
    const { store, ids } = setup({
      friends: [...loaded.friends, rec('f9', 'zed', 'pending', 'outgoing')],
      requests: loaded.requests,
    });
    await store.getState().load();
    expect(ids()).toEqual({ friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: ['r2:olga'] });
    expect(store.getState()).toMatchObject({ loaded: true, loading: false, error: null });
    expect(store.getState().relation('olga')?.friendship_id).toBe('r2');
    expect(store.getState().relation('nobody')).toBeUndefined();
  });

  it('keeps the lists on failure, says why, and loads again when the connection returns', async () => {
    const { store, api, restored, ids } = setup(loaded);
    await store.getState().load();
    api.requests.mockRejectedValueOnce(new ApiError(503));
    await store.getState().load();
    expect(store.getState()).toMatchObject({
      loaded: true,
      loading: false,
      error: 'Сервер сейчас недоступен. Попробуй чуть позже.',
    });
    expect(ids().incoming).toEqual(['r1:ivan']);
    restored.emit();
    await vi.waitFor(() => expect(store.getState().error).toBeNull());
    expect(api.friends).toHaveBeenCalledTimes(3);
  });
});

describe('act', () => {
  // answer: what the service returns (null = the call fails); the lists after the action.
  it.each([
    {
      name: 'an incoming request is accepted and goes first among friends',
      who: 'ivan',
      answer: rec('r1', 'ivan', 'accepted', 'incoming'),
      calls: { accept: ['r1'] },
      after: { friends: ['r1:ivan', 'f1:ann'], incoming: [], outgoing: ['r2:olga'] },
    },
    {
      name: 'an outgoing request is withdrawn',
      who: 'olga',
      answer: undefined,
      calls: { remove: ['r2'] },
      after: { friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: [] },
    },
    {
      name: 'a stranger gets a request, put first among outgoing',
      who: 'petr',
      answer: rec('r7', 'petr', 'pending', 'outgoing'),
      calls: { sendRequest: ['petr'] },
      after: { friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: ['r7:petr', 'r2:olga'] },
    },
    {
      name: 'a request the other side had already sent becomes a friendship at once',
      who: 'petr',
      answer: rec('r7', 'petr', 'accepted', 'outgoing'),
      calls: { sendRequest: ['petr'] },
      after: { friends: ['r7:petr', 'f1:ann'], incoming: ['r1:ivan'], outgoing: ['r2:olga'] },
    },
    {
      name: 'an answer without the person takes the person acted on',
      who: 'petr',
      answer: { friendship_id: 'r7', status: 'pending', direction: 'outgoing', user: null },
      calls: { sendRequest: ['petr'] },
      after: { friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: ['r7:petr', 'r2:olga'] },
    },
    {
      name: 'a friend is left as they are',
      who: 'ann',
      answer: undefined,
      calls: {},
      after: { friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: ['r2:olga'] },
    },
  ])('$name', async ({ who, answer, calls, after }) => {
    const { store, api, ids } = setup(loaded);
    await store.getState().load();
    api.accept.mockResolvedValue(answer as FriendshipAnswer);
    api.sendRequest.mockResolvedValue(answer as FriendshipAnswer);
    expect(await store.getState().act(person(who))).toBeNull();
    expect(ids()).toEqual(after);
    const made = Object.fromEntries(
      (['accept', 'sendRequest', 'remove'] as const)
        .filter((k) => api[k].mock.calls.length > 0)
        .map((k) => [k, api[k].mock.calls.map((c) => c[0])]),
    );
    expect(made).toEqual(calls);
    if (who !== 'olga') expect(store.getState().relation(who)?.user).toEqual(person(who));
  });

  it('an accepted answer also drops their request that a load brought meanwhile', async () => {
    const { store, api, ids } = setup(loaded);
    await store.getState().load();
    let answer!: (a: FriendshipAnswer) => void;
    api.sendRequest.mockReturnValue(new Promise((r) => (answer = r)));
    const acting = store.getState().act(person('petr'));
    api.requests.mockResolvedValueOnce([rec('r8', 'petr', 'pending', 'incoming')]);
    await store.getState().load();
    expect(ids().incoming).toEqual(['r8:petr']);
    answer(rec('r8', 'petr', 'accepted', 'incoming'));
    expect(await acting).toBeNull();
    expect(ids()).toMatchObject({ friends: ['r8:petr', 'f1:ann'], incoming: [] });
  });

  it('leaves the lists as they were on failure and returns the sentence', async () => {
    const { store, api, ids } = setup(loaded);
    await store.getState().load();
    api.accept.mockRejectedValue(new ApiError(403, 'Заявка уже отозвана.'));
    expect(await store.getState().act(person('ivan'))).toBe('Заявка уже отозвана.');
    expect(ids()).toEqual({ friends: ['f1:ann'], incoming: ['r1:ivan'], outgoing: ['r2:olga'] });
    expect(store.getState().busy).toBeNull();
  });
});

describe('one action at a time', () => {
  it('a second row’s action while the first runs makes no call and is not reported as done', async () => {
    const { store, api, ids } = setup(loaded);
    await store.getState().load();
    let answer!: (a: FriendshipAnswer) => void;
    api.accept.mockReturnValue(new Promise((r) => (answer = r)));
    const first = store.getState().act(person('ivan'));
    expect(store.getState().busy).toBe('ivan');

    const second = await store.getState().remove(store.getState().outgoing[0]);
    const third = await store.getState().act(person('petr'));
    expect([second, third]).toEqual([BUSY, BUSY]);
    expect(api.remove).not.toHaveBeenCalled();
    expect(api.sendRequest).not.toHaveBeenCalled();

    answer(rec('r1', 'ivan', 'accepted', 'incoming'));
    expect(await first).toBeNull();
    expect(store.getState().busy).toBeNull();
    expect(ids().outgoing).toEqual(['r2:olga']);
    expect(await store.getState().remove(store.getState().outgoing[0])).toBeNull();
    expect(api.remove).toHaveBeenCalledWith('r2');
  });
});

describe('remove, blocks and another account', () => {
  it('remove drops the friendship from every list', async () => {
    const { store, ids } = setup({
      friends: [rec('f1', 'ann', 'accepted', 'outgoing')],
      requests: [rec('f1', 'ann', 'pending', 'incoming'), rec('r2', 'olga', 'pending', 'outgoing')],
    });
    await store.getState().load();
    expect(await store.getState().remove(store.getState().friends[0])).toBeNull();
    expect(ids()).toEqual({ friends: [], incoming: [], outgoing: ['r2:olga'] });
  });

  it('a block made anywhere drops the person from all three lists at once', async () => {
    const { store, blocked, ids } = setup({
      friends: [rec('f1', 'ann', 'accepted', 'outgoing'), rec('f2', 'bob', 'accepted', 'incoming')],
      requests: [rec('r1', 'ann', 'pending', 'incoming'), rec('r2', 'ann', 'pending', 'outgoing')],
    });
    await store.getState().load();
    blocked.emit('ann');
    expect(ids()).toEqual({ friends: ['f2:bob'], incoming: [], outgoing: [] });
  });

  it('another account starts empty, and answers for the previous one are dropped', async () => {
    const { store, api, account } = setup(loaded);
    await store.getState().load();
    store.getState().setWantRequests(true);
    let answer!: (a: FriendshipAnswer) => void;
    api.sendRequest.mockReturnValue(new Promise((r) => (answer = r)));
    let lists!: (l: Friendship[]) => void;
    api.friends.mockReturnValueOnce(new Promise((r) => (lists = r)));
    const acting = store.getState().act(person('petr'));
    const loading = store.getState().load();

    account.emit();
    expect(store.getState()).toMatchObject({
      friends: [],
      incoming: [],
      outgoing: [],
      loaded: false,
      busy: null,
      wantRequests: false,
    });
    // The next person's own action runs when the previous one's answer lands.
    api.sendRequest.mockReturnValueOnce(new Promise(() => {}));
    void store.getState().act(person('vera'));
    answer(rec('r7', 'petr', 'pending', 'outgoing'));
    lists(loaded.friends);
    await Promise.all([acting, loading]);
    expect(store.getState()).toMatchObject({
      friends: [],
      outgoing: [],
      loaded: false,
      loading: false,
      busy: 'vera',
    });
  });
});
