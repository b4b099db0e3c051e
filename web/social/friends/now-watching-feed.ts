// What friends are watching right now, asked again every 75 s while the friends section is open and the
// page is seen; a failed poll keeps the last items and says it failed.
import { onConnectivityRestored } from '../../core/api';
import { onAccountChange } from '../../core/session/account-change';
import { createPoller, type Poller, type PollerOptions } from '../../kit/poller';
import { defineStore, type Store } from '../../kit/store';
import { friendsApi, type FriendsApi } from './api';
import type { NowWatchingEntry } from './types';

export const NOW_WATCHING_POLL_MS = 75_000;

export interface NowWatchingState {
  items: NowWatchingEntry[];
  /** The last poll failed; the items are the last good ones. */
  failed: boolean;
  start(): void;
  stop(): void;
}

export interface NowWatchingDeps {
  api: Pick<FriendsApi, 'nowWatching'>;
  poller: (options: PollerOptions<NowWatchingEntry[]>) => Poller;
  onAccountChange: (fn: () => void) => unknown;
  onRestored: (fn: () => void) => () => void;
}

export function createNowWatchingFeed(deps: NowWatchingDeps): Store<NowWatchingState> {
  let running = false;
  const poller = deps.poller({
    run: () => deps.api.nowWatching(),
    intervalMs: NOW_WATCHING_POLL_MS,
    onResult: (items) => store.setState({ items, failed: false }),
    onError: () => store.setState({ failed: true }),
    onConnectivityBack: deps.onRestored,
  });
  const store = defineStore<NowWatchingState>(() => ({
    items: [],
    failed: false,
    start() {
      running = true;
      poller.start();
    },
    stop() {
      running = false;
      poller.stop();
    },
  }));
  deps.onAccountChange(() => {
    // Restarting drops an answer still out for the previous person.
    poller.stop();
    store.setState({ items: [], failed: false });
    if (running) poller.start();
  });
  return store;
}

export const NowWatchingFeed = createNowWatchingFeed({
  api: friendsApi,
  poller: createPoller,
  onAccountChange,
  onRestored: onConnectivityRestored,
});
