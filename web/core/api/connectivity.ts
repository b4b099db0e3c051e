// Connection state shown by the whole interface, the failure bookkeeping shared by all requests, and
// the health probe that finds out when the service is back.
import { defineStore } from '../../kit/store';
import { apiBase } from '../config';

export type ConnectivityState = 'online' | 'offline' | 'serverDown';

export interface Connectivity {
  state: ConnectivityState;
  /** When the state last became `online` (ms since the epoch); 0 until then. */
  restoredAt: number;
}

export const REQUEST_TIMEOUT_MS = 20_000;
const FAILURES_BEFORE_DOWN = 2;
const PROBE_TIMEOUT_MS = 8_000;
const PROBE_PERIOD_MS = 15_000;

export function browserOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false;
}

export const ConnectivityStore = defineStore<Connectivity>(() => ({
  state: browserOffline() ? 'offline' : 'online',
  restoredAt: 0,
}));

let failures = 0;
let probing = false;
const restoredListeners = new Set<() => void>();

export function failureCount(): number {
  return failures;
}

export function changeState(next: ConnectivityState): void {
  if (ConnectivityStore.getState().state === next) return;
  if (next === 'online') {
    ConnectivityStore.setState({ state: next, restoredAt: Date.now() });
    for (const listener of [...restoredListeners]) {
      try {
        listener();
      } catch (e) {
        console.warn('connectivity listener', e);
      }
    }
  } else {
    ConnectivityStore.setState({ state: next });
  }
}

/** Runs `listener` every time the state returns to `online`; returns the function that removes it. */
export function onConnectivityRestored(listener: () => void): () => void {
  // A wrapper keeps the same function registered twice as two registrations.
  const entry = () => listener();
  restoredListeners.add(entry);
  return () => {
    restoredListeners.delete(entry);
  };
}

export function markAlive(): void {
  if (ConnectivityStore.getState().state !== 'online' && !browserOffline()) changeState('online');
}

export function countFailure(): void {
  if (browserOffline()) {
    changeState('offline');
    return;
  }
  failures += 1;
  if (failures >= FAILURES_BEFORE_DOWN) changeState('serverDown');
}

export function markSuccess(): void {
  failures = 0;
  markAlive();
}

export function healthAddress(): string {
  return `${apiBase()}health`;
}

/** Asks the health address once (never two at a time, never while offline); a 2xx brings the state back. */
export async function probeHealth(address: string = healthAddress()): Promise<void> {
  if (probing || browserOffline()) return;
  probing = true;
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), PROBE_TIMEOUT_MS);
  try {
    const res = await fetch(address, { cache: 'no-store', signal: abort.signal });
    if (res.ok) markSuccess();
  } catch {
    // A failed probe changes nothing; the next one will tell.
  } finally {
    clearTimeout(timer);
    probing = false;
  }
}

/** Follows the browser's online/offline events and probes every 15 s while the service is down. */
export function startConnectivityWatch(address: string = healthAddress()): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  const schedule = (state: ConnectivityState) => {
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
    if (state === 'serverDown') timer = setInterval(() => void probeHealth(address), PROBE_PERIOD_MS);
  };
  const onOffline = () => changeState('offline');
  const onOnline = () => {
    failures = 0;
    changeState('online');
    void probeHealth(address);
  };
  window.addEventListener('offline', onOffline);
  window.addEventListener('online', onOnline);
  const unsubscribe = ConnectivityStore.subscribe((s, prev) => {
    if (s.state !== prev.state) schedule(s.state);
  });
  schedule(ConnectivityStore.getState().state);
  return () => {
    window.removeEventListener('offline', onOffline);
    window.removeEventListener('online', onOnline);
    unsubscribe();
    if (timer !== undefined) clearInterval(timer);
  };
}

/** Test support: back to the first state of a page. */
export function resetConnectivityForTests(): void {
  failures = 0;
  probing = false;
  restoredListeners.clear();
  ConnectivityStore.setState({ state: browserOffline() ? 'offline' : 'online', restoredAt: 0 });
}
