// The user's own watch mood and the live moods of friends, with invitations to watch together. Load
// failures are silent (the card stays as it was) and the next restored connection loads again.
import { errorText, onConnectivityRestored } from '../../core/api';
import { onAccountChange } from '../../core/session/account-change';
import { createGeneration } from '../../kit/generation';
import { defineStore, type Store } from '../../kit/store';
import { onBlocked, type UserSummary } from '../people';
import { moodsApi, type MoodsApi } from './api';
import { tzOffsetMinutes } from './mood-rules';
import type { FriendMood, Mood, MoodGenre, MoodTime } from './types';

export interface WatchMoodState {
  mine: Mood | null;
  friends: FriendMood[];
  /** Person id → true while an invitation to them runs. */
  inviting: Record<string, true>;
  /** Person id → why the last invitation failed ("" once cleared). */
  errors: Record<string, string>;
  load(): Promise<void>;
  /** Null when saved, else the sentence to show. */
  set(genre: MoodGenre, when: MoodTime): Promise<string | null>;
  clear(): Promise<string | null>;
  invite(userId: string): Promise<void>;
  /** The own mood as another screen learned it (a loaded profile). */
  absorbMine(mood: Mood | null): void;
  /** Another person's mood as another screen learned it: it moves to the front, or goes when null. */
  absorb(user: UserSummary, mood: Mood | null): void;
}

export interface WatchMoodDeps {
  api: MoodsApi;
  /** Minutes east of UTC right now. */
  tzOffset: () => number;
  onAccountChange: (fn: () => void) => unknown;
  onBlocked: (fn: (userId: string) => void) => unknown;
  onRestored: (fn: () => void) => unknown;
}

const initial = {
  mine: null as Mood | null,
  friends: [] as FriendMood[],
  inviting: {} as Record<string, true>,
  errors: {} as Record<string, string>,
};

const without = <T>(map: Record<string, T>, key: string): Record<string, T> =>
  Object.fromEntries(Object.entries(map).filter(([k]) => k !== key));

export function createWatchMoodStore(deps: WatchMoodDeps): Store<WatchMoodState> {
  const loads = createGeneration();
  // Moves on with the signed-in person: answers for the previous one are dropped.
  const account = createGeneration();
  let loadFailed = false;

  const store = defineStore<WatchMoodState>((set, get) => {
    const setFor = (acc: number, patch: (s: WatchMoodState) => Partial<WatchMoodState>) => {
      if (account.isCurrent(acc)) set(patch);
    };
    return {
      ...initial,

      async load() {
        const g = loads.next();
        try {
          const answer = await deps.api.load();
          if (!loads.isCurrent(g)) return;
          loadFailed = false;
          set({ mine: answer.mine, friends: answer.friends });
        } catch {
          if (loads.isCurrent(g)) loadFailed = true;
        }
      },

      async set(genre, when) {
        const acc = account.current();
        try {
          const mood = await deps.api.set(genre, when, deps.tzOffset());
          // A load that started earlier would bring back the mood as it was.
          loads.next();
          setFor(acc, () => ({ mine: mood }));
          return null;
        } catch (e) {
          return `Не удалось сохранить статус. ${errorText(e)}`;
        }
      },

      async clear() {
        const acc = account.current();
        try {
          await deps.api.clear();
          loads.next();
          setFor(acc, () => ({ mine: null }));
          return null;
        } catch (e) {
          return `Не удалось убрать статус. ${errorText(e)}`;
        }
      },

      async invite(userId) {
        if (get().inviting[userId]) return;
        const acc = account.current();
        set((s) => ({ inviting: { ...s.inviting, [userId]: true }, errors: { ...s.errors, [userId]: '' } }));
        try {
          const code = await deps.api.invite(userId);
          setFor(acc, (s) => ({
            friends: s.friends.map((f) =>
              f.user.id === userId ? { ...f, mood: { ...f.mood, room_code: code } } : f,
            ),
          }));
        } catch (e) {
          setFor(acc, (s) => ({ errors: { ...s.errors, [userId]: `Не удалось позвать. ${errorText(e)}` } }));
        } finally {
          setFor(acc, (s) => ({ inviting: without(s.inviting, userId) }));
        }
      },

      absorbMine(mood) {
        set({ mine: mood });
      },

      absorb(user, mood) {
        set((s) => {
          const rest = s.friends.filter((f) => f.user.id !== user.id);
          return { friends: mood ? [{ user, mood }, ...rest] : rest };
        });
      },
    };
  });

  deps.onAccountChange(() => {
    loads.next();
    account.next();
    loadFailed = false;
    store.setState(initial);
  });
  // Someone blocked from any screen is no one to watch with.
  deps.onBlocked((userId) => {
    store.setState((s) => ({ friends: s.friends.filter((f) => f.user.id !== userId) }));
  });
  deps.onRestored(() => {
    if (loadFailed) void store.getState().load();
  });
  return store;
}

export const WatchMoodStore = createWatchMoodStore({
  api: moodsApi,
  tzOffset: () => tzOffsetMinutes(),
  onAccountChange,
  onBlocked,
  onRestored: onConnectivityRestored,
});
