// What a now-watching card shows of the room's people.
import type { CoWatcher, NowWatchingEntry } from './types';

export const AVATARS_SHOWN = 3;

export interface CardPeople {
  /** The people in the room besides the friend. */
  listed: CoWatcher[];
  /** Those whose avatars are drawn. */
  shown: CoWatcher[];
  /** The "+N" after the avatars: everyone in the room but the drawn ones and the friend; 0 hides it. */
  more: number;
}

export function cardPeople({ user, now_watching: nw }: NowWatchingEntry): CardPeople {
  const listed = nw.co_watchers.filter((c) => c.user_id !== user.id);
  const shown = listed.slice(0, AVATARS_SHOWN);
  return { listed, shown, more: Math.max(0, nw.co_watchers_total - shown.length - 1) };
}
