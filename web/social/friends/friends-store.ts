// The user's friends and friend requests, shared by every screen that shows a relation. One action at a
// time in the whole store; the lists change only after the service has answered.
import { errorText, onConnectivityRestored } from '../../core/api';
import { onAccountChange } from '../../core/session/account-change';
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { onBlocked, type UserSummary } from '../people';
import { friendsApi, type FriendsApi } from './api';
import type { Friendship, FriendshipAnswer } from './types';

/** What an action answers while another one runs: nothing was done, and nothing failed either. */
export const BUSY: unique symbol = Symbol('busy');
/** Null when done, the sentence to show on failure, or BUSY when it was not run. */
export type ActionResult = null | string | typeof BUSY;

export interface FriendsState {
  /** Accepted friendships, newest first after local changes. */
  friends: Friendship[];
  incoming: Friendship[];
  outgoing: Friendship[];
  loading: boolean;
  /** One load has succeeded. */
  loaded: boolean;
  /** Why the last load failed. */
  error: string | null;
  /** The id of the person whose action runs. */
  busy: string | null;
  /** The section should open on its requests tab (set by whoever sends the user there). */
  wantRequests: boolean;
  load(): Promise<void>;
  /** The first record of this person among friends, incoming and outgoing, in that order. */
  relation(userId: string): Friendship | undefined;
  /** Accepts their request, withdraws ours, or asks to be friends, by the current relation. */
  act(user: UserSummary): Promise<ActionResult>;
  /** Unfriends, declines or withdraws. */
  remove(record: Friendship): Promise<ActionResult>;
  setWantRequests(value: boolean): void;
}

export interface FriendsDeps {
  api: Omit<FriendsApi, 'searchUsers' | 'nowWatching'>;
  onAccountChange: (fn: () => void) => unknown;
  onBlocked: (fn: (userId: string) => void) => unknown;
  onRestored: (fn: () => void) => unknown;
}

const initial = {
  friends: [] as Friendship[],
  incoming: [] as Friendship[],
  outgoing: [] as Friendship[],
  loading: false,
  loaded: false,
  error: null as string | null,
  busy: null as string | null,
  wantRequests: false,
};

const withUser = (answer: FriendshipAnswer, user: UserSummary): Friendship => ({
  ...answer,
  user: answer.user ?? user,
});

/** The record first, without any other record of the same friendship or person. */
const putFirst = (list: Friendship[], f: Friendship) => [
  f,
  ...list.filter((x) => x.friendship_id !== f.friendship_id && x.user.id !== f.user.id),
];

export function createFriendsStore(deps: FriendsDeps): Store<FriendsState> {
  const loads = createGeneration();
  // Moves on with the signed-in person: answers for the previous one are dropped.
  const account = createGeneration();

  const store = defineStore<FriendsState>((set, get) => {
    async function guarded(userId: string, action: () => Promise<void>): Promise<ActionResult> {
      if (get().busy !== null) return BUSY;
      const acc = account.current();
      set({ busy: userId });
      try {
        await action();
        return null;
      } catch (e) {
        return errorText(e);
      } finally {
        if (account.isCurrent(acc)) set({ busy: null });
      }
    }
    // Writes an answer only while the same person is signed in.
    const setFor = (acc: number, patch: (s: FriendsState) => Partial<FriendsState>) => {
      if (account.isCurrent(acc)) set(patch);
    };

    return {
      ...initial,

      async load() {
        const g = loads.next();
        set({ loading: true });
        try {
          const [friends, requests] = await Promise.all([deps.api.friends(), deps.api.requests()]);
          if (!loads.isCurrent(g)) return;
          set({
            friends: friends.filter((f) => f.status === 'accepted'),
            incoming: requests.filter((f) => f.direction === 'incoming'),
            outgoing: requests.filter((f) => f.direction === 'outgoing'),
            loaded: true,
            error: null,
          });
        } catch (e) {
          if (loads.isCurrent(g)) set({ error: errorText(e) });
        } finally {
          if (loads.isCurrent(g)) set({ loading: false });
        }
      },

      relation(userId) {
        const { friends, incoming, outgoing } = get();
        return [...friends, ...incoming, ...outgoing].find((f) => f.user.id === userId);
      },

      act(user) {
        const acc = account.current();
        return guarded(user.id, async () => {
          const s = get();
          const rel = s.relation(user.id);
          if (rel && s.incoming.includes(rel)) {
            const answer = withUser(await deps.api.accept(rel.friendship_id), user);
            setFor(acc, (s) => ({
              incoming: s.incoming.filter((f) => f.friendship_id !== rel.friendship_id),
              friends: putFirst(s.friends, answer),
            }));
          } else if (rel && s.outgoing.includes(rel)) {
            await deps.api.remove(rel.friendship_id);
            setFor(acc, (s) => ({
              outgoing: s.outgoing.filter((f) => f.friendship_id !== rel.friendship_id),
            }));
          } else if (!rel) {
            const answer = withUser(await deps.api.sendRequest(user.id), user);
            if (answer.status === 'accepted') {
              setFor(acc, (s) => ({
                friends: putFirst(s.friends, answer),
                incoming: s.incoming.filter((f) => f.user.id !== user.id),
              }));
            } else {
              setFor(acc, (s) => ({ outgoing: putFirst(s.outgoing, answer) }));
            }
          }
        });
      },

      remove(record) {
        const acc = account.current();
        return guarded(record.user.id, async () => {
          await deps.api.remove(record.friendship_id);
          const other = (f: Friendship) => f.friendship_id !== record.friendship_id;
          setFor(acc, (s) => ({
            friends: s.friends.filter(other),
            incoming: s.incoming.filter(other),
            outgoing: s.outgoing.filter(other),
          }));
        });
      },

      setWantRequests: (value) => set({ wantRequests: value }),
    };
  });

  deps.onAccountChange(() => {
    loads.next();
    account.next();
    store.setState(initial);
  });
  deps.onBlocked((userId) => {
    const keep = (f: Friendship) => f.user.id !== userId;
    store.setState((s) => ({
      friends: s.friends.filter(keep),
      incoming: s.incoming.filter(keep),
      outgoing: s.outgoing.filter(keep),
    }));
  });
  deps.onRestored(() => {
    if (store.getState().error) void store.getState().load();
  });
  return store;
}

export const FriendsStore = createFriendsStore({
  api: friendsApi,
  onAccountChange,
  onBlocked,
  onRestored: onConnectivityRestored,
});
