// Connection state shown by the whole interface, the failure bookkeeping shared by all requests, and
// the health probe that finds out when the service is back.
import { createListeners } from '../../kit/listeners';
import { defineStore, type Store } from '../../kit/store';
import { apiBase } from '../config';

export type ConnectivityState = 'online' | 'offline' | 'serverDown';

export interface Connectivity {
  state: ConnectivityState;
  /** When the state last became `online` (ms since the epoch); 0 until then. */
  restoredAt: number;
  /** Requests that failed in a row without an answer (a 5xx gateway answer counts as none). */
  failureCount(): number;
  changeState(next: ConnectivityState): void;
  /** Runs `listener` every time the state returns to `online`; returns the function that removes it. */
  onRestored(listener: () => void): () => void;
  /** The service answered something, so it is there. */
  markAlive(): void;
  countFailure(): void;
  markSuccess(): void;
  /** Asks the health address once (never two at a time, never while offline); a 2xx brings the state back. */
  probeHealth(address?: string): Promise<void>;
  /** Follows the browser's online/offline events and probes every 15 s while the service is down. */
  startWatch(address?: string): () => void;
}

export const REQUEST_TIMEOUT_MS = 20_000;
const FAILURES_BEFORE_DOWN = 2;
const PROBE_TIMEOUT_MS = 8_000;
const PROBE_PERIOD_MS = 15_000;

export function browserOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false;
}

export interface ConnectivityDeps {
  /** The service's health address, asked when no other is given. */
  healthAddress: () => string;
}

export function createConnectivityStore({ healthAddress }: ConnectivityDeps): Store<Connectivity> {
  let failures = 0;
  let probing = false;
  const restored = createListeners();

  return defineStore<Connectivity>((set, get, store) => ({
    state: browserOffline() ? 'offline' : 'online',
    restoredAt: 0,

    failureCount: () => failures,

    changeState(next) {
      if (get().state === next) return;
      if (next === 'online') {
        set({ state: next, restoredAt: Date.now() });
        restored.emit();
      } else {
        set({ state: next });
      }
    },

    // A wrapper keeps the same function registered twice as two registrations.
    onRestored: (listener) => restored.add(() => listener()),

    markAlive() {
      if (get().state !== 'online' && !browserOffline()) get().changeState('online');
    },

    countFailure() {
      if (browserOffline()) {
        get().changeState('offline');
        return;
      }
      failures += 1;
      if (failures >= FAILURES_BEFORE_DOWN) get().changeState('serverDown');
    },

    markSuccess() {
      failures = 0;
      get().markAlive();
    },

    async probeHealth(address = healthAddress()) {
      if (probing || browserOffline()) return;
      probing = true;
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), PROBE_TIMEOUT_MS);
      try {
        const res = await fetch(address, { cache: 'no-store', signal: abort.signal });
        if (res.ok) get().markSuccess();
      } catch {
        // A failed probe changes nothing; the next one will tell.
      } finally {
        clearTimeout(timer);
        probing = false;
      }
    },

    startWatch(address = healthAddress()) {
      let timer: ReturnType<typeof setInterval> | undefined;
      const schedule = (state: ConnectivityState) => {
        if (timer !== undefined) clearInterval(timer);
        timer = undefined;
        if (state === 'serverDown')
          timer = setInterval(() => void get().probeHealth(address), PROBE_PERIOD_MS);
      };
      const onOffline = () => get().changeState('offline');
      const onOnline = () => {
        failures = 0;
        get().changeState('online');
        void get().probeHealth(address);
      };
      window.addEventListener('offline', onOffline);
      window.addEventListener('online', onOnline);
      const unsubscribe = store.subscribe((s, prev) => {
        if (s.state !== prev.state) schedule(s.state);
      });
      schedule(get().state);
      return () => {
        window.removeEventListener('offline', onOffline);
        window.removeEventListener('online', onOnline);
        unsubscribe();
        if (timer !== undefined) clearInterval(timer);
      };
    },
  }));
}

export const healthAddress = (): string => `${apiBase()}health`;

export const ConnectivityStore = createConnectivityStore({ healthAddress });

export const onConnectivityRestored = (listener: () => void): (() => void) =>
  ConnectivityStore.getState().onRestored(listener);
export const probeHealth = (address?: string): Promise<void> =>
  ConnectivityStore.getState().probeHealth(address);
export const startConnectivityWatch = (address?: string): (() => void) =>
  ConnectivityStore.getState().startWatch(address);
