// Updates inside the shell: when to check, the background download, and the hand-over to the installer.
import { invoke, isDesktop, listen } from '../shell';
import { shellVersion } from '../frame/version';

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'upToDate' }
  | { kind: 'available'; version: string; notes: string }
  | { kind: 'downloading'; version: string; percent: number | null; background: boolean }
  | { kind: 'ready'; version: string; notes: string }
  | { kind: 'installing'; version: string }
  | { kind: 'error'; message: string };

/** The shell's update handle. */
interface PendingUpdate {
  rid: number;
  version: string;
  body: string | null;
}

type Progress =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export const CHECK_INTERVAL_MS = 3_600_000;
export const CHECK_FAILED = 'Не удалось проверить обновления';
export const DOWNLOAD_FAILED = 'Не удалось загрузить обновление';
export const INSTALL_FAILED = 'Не удалось установить обновление';
export const SIGNATURE_MISMATCH = 'Подпись обновления не совпала — установка отменена';

let state: UpdateState = { kind: 'idle' };
const listeners = new Set<(s: UpdateState) => void>();
let pending: PendingUpdate | null = null;
let bytesRid: number | null = null;
let downloaded = false;
let lastCheck = 0;
let channelSeq = 0;
let started = false;
let stopChecks: (() => void) | null = null;

export let dismissedVersion: string | null = null;

function set(next: UpdateState): void {
  state = next;
  for (const l of [...listeners]) l(next);
}

export function currentUpdateState(): UpdateState {
  return state;
}

export function subscribeUpdates(listener: (s: UpdateState) => void): () => void {
  listeners.add(listener);
  listener(state);
  return () => listeners.delete(listener);
}

export function dismissUpdate(version: string | null): void {
  dismissedVersion = version;
  // A fresh object, so subscribed views draw again.
  set({ ...state });
}

export async function getAppVersion(): Promise<string> {
  if (!isDesktop()) return 'web';
  return (await shellVersion()) ?? '';
}

function errorText(e: unknown, fallback: string): string {
  const text = e instanceof Error ? e.message : String(e);
  return text.toLowerCase().includes('signature') ? SIGNATURE_MISMATCH : fallback;
}

function notesOf(u: PendingUpdate): string {
  return u.body ?? '';
}

async function download(background: boolean): Promise<boolean> {
  const update = pending;
  if (!update) return false;
  if (downloaded) return true;
  set({ kind: 'downloading', version: update.version, percent: null, background });
  let total = 0;
  let received = 0;
  const channel = `updater-progress-${++channelSeq}`;
  const stop = listen<Progress>(channel, (m) => {
    if (pending !== update) return;
    if (m.event === 'Started') total = m.data.contentLength ?? 0;
    else if (m.event === 'Progress') {
      received += m.data.chunkLength;
      const percent = total !== 0 ? Math.min(100, Math.round((received / total) * 100)) : null;
      set({ kind: 'downloading', version: update.version, percent, background });
    }
  });
  try {
    const rid = await invoke<number>('updater_download', { rid: update.rid, channel });
    if (pending !== update) return false;
    bytesRid = rid;
    downloaded = true;
    set({ kind: 'ready', version: update.version, notes: notesOf(update) });
    return true;
  } catch (e) {
    console.error('update download failed', e);
    if (pending !== update) return false;
    if (background) set({ kind: 'available', version: update.version, notes: notesOf(update) });
    else set({ kind: 'error', message: errorText(e, DOWNLOAD_FAILED) });
    return false;
  } finally {
    stop();
  }
}

export async function checkForUpdate({ silent = false }: { silent?: boolean } = {}): Promise<void> {
  if (!isDesktop()) return;
  if (state.kind === 'downloading' || state.kind === 'installing' || state.kind === 'ready') return;
  lastCheck = Date.now();
  if (!silent) set({ kind: 'checking' });
  let offered: PendingUpdate | null;
  try {
    offered = await invoke<PendingUpdate | null>('updater_check');
  } catch (e) {
    if (!silent) set({ kind: 'error', message: CHECK_FAILED });
    console.error('update check failed', e);
    return;
  }
  if (offered) {
    if (pending && pending.version !== offered.version) {
      const old = pending.rid;
      invoke('updater_close', { rid: old }).catch(() => {});
    }
    pending = offered;
    bytesRid = null;
    downloaded = false;
    await download(true);
    return;
  }
  if (silent && state.kind !== 'checking') return;
  set({ kind: 'upToDate' });
}

export async function installUpdate(): Promise<void> {
  const update = pending;
  if (!update || state.kind === 'installing') return;
  if (!(await download(false))) return;
  set({ kind: 'installing', version: update.version });
  try {
    await invoke('updater_install', { rid: update.rid, bytesRid });
    await invoke('process_restart');
  } catch (e) {
    console.error('update install failed', e);
    set({ kind: 'error', message: errorText(e, INSTALL_FAILED) });
  }
}

/** Once per page inside the shell: at once, every hour, and on focus when an hour has passed. */
export function startUpdateChecks(): void {
  if (started || !isDesktop()) return;
  started = true;
  void checkForUpdate({ silent: true });
  const timer = setInterval(() => void checkForUpdate({ silent: true }), CHECK_INTERVAL_MS);
  const onFocus = () => {
    if (Date.now() - lastCheck >= CHECK_INTERVAL_MS) void checkForUpdate({ silent: true });
  };
  window.addEventListener('focus', onFocus);
  stopChecks = () => {
    clearInterval(timer);
    window.removeEventListener('focus', onFocus);
  };
}

/** Back to a fresh page; for tests. */
export function resetUpdatesForTest(): void {
  state = { kind: 'idle' };
  listeners.clear();
  pending = null;
  bytesRid = null;
  downloaded = false;
  lastCheck = 0;
  started = false;
  stopChecks?.();
  stopChecks = null;
  dismissedVersion = null;
}
