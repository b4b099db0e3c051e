// Updates inside the shell: when to check, the background download, and the hand-over to the installer.
import { defineStore, type Store } from '../../kit/store';
import { platform, UpdaterFailure, type Updater } from '../platform';
import type { UpdateOffer } from '../shell-wires';

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'upToDate' }
  | { kind: 'available'; version: string; notes: string }
  | { kind: 'downloading'; version: string; percent: number | null; background: boolean }
  | { kind: 'ready'; version: string; notes: string }
  | { kind: 'installing'; version: string }
  | { kind: 'handedOver'; version: string }
  | { kind: 'error'; message: string };

export const CHECK_INTERVAL_MS = 3_600_000;
export const CHECK_FAILED = 'Не удалось проверить обновления';
export const DOWNLOAD_FAILED = 'Не удалось загрузить обновление';
export const INSTALL_FAILED = 'Не удалось установить обновление';
export const SIGNATURE_MISMATCH = 'Подпись обновления не совпала — установка отменена';

export interface UpdatesState {
  status: UpdateState;
  /** The version whose card the user put off with «Позже»; the toolbar button brings it back. */
  dismissedVersion: string | null;
  checkForUpdate(options?: { silent?: boolean }): Promise<void>;
  installUpdate(): Promise<void>;
  dismissUpdate(version: string | null): void;
  /** At once, every hour, and on focus when an hour has passed; once per store. Answers the stop. */
  startChecks(): () => void;
}

export interface UpdatesDeps {
  /** The shell's updater; null where there is none (a browser), and then nothing ever happens. */
  updater: () => Updater | null;
  now?: () => number;
}

const failureText = (e: unknown, fallback: string) =>
  e instanceof UpdaterFailure && e.reason === 'signature' ? SIGNATURE_MISMATCH : fallback;

export function createUpdatesStore({ updater, now = () => Date.now() }: UpdatesDeps): Store<UpdatesState> {
  // The offer being worked on, and what the shell said about its download.
  let pending: UpdateOffer | null = null;
  let bytesRid: number | null = null;
  let lastCheck = 0;
  let stopChecks: (() => void) | null = null;

  return defineStore<UpdatesState>((set, get) => {
    const show = (status: UpdateState) => set({ status });
    const notes = (u: UpdateOffer) => u.body ?? '';

    async function download(shell: Updater, background: boolean): Promise<boolean> {
      const update = pending;
      if (!update) return false;
      if (bytesRid !== null) return true;
      show({ kind: 'downloading', version: update.version, percent: null, background });
      let total = 0;
      let received = 0;
      try {
        const rid = await shell.download(update.rid, (p) => {
          if (pending !== update) return;
          if (p.event === 'Started') total = p.contentLength ?? 0;
          else if (p.event === 'Progress') {
            received += p.chunkLength;
            const percent = total !== 0 ? Math.min(100, Math.round((received / total) * 100)) : null;
            show({ kind: 'downloading', version: update.version, percent, background });
          }
        });
        if (pending !== update) return false;
        bytesRid = rid;
        show({ kind: 'ready', version: update.version, notes: notes(update) });
        return true;
      } catch (e) {
        console.error('update download failed', e);
        if (pending !== update) return false;
        if (background) show({ kind: 'available', version: update.version, notes: notes(update) });
        else show({ kind: 'error', message: failureText(e, DOWNLOAD_FAILED) });
        return false;
      }
    }

    return {
      status: { kind: 'idle' },
      dismissedVersion: null,

      async checkForUpdate({ silent = false } = {}) {
        const shell = updater();
        if (!shell) return;
        const { kind } = get().status;
        if (kind === 'downloading' || kind === 'installing' || kind === 'ready' || kind === 'handedOver')
          return;
        lastCheck = now();
        if (!silent) show({ kind: 'checking' });
        let offered: UpdateOffer | null;
        try {
          offered = await shell.check();
        } catch (e) {
          if (!silent) show({ kind: 'error', message: CHECK_FAILED });
          console.error('update check failed', e);
          return;
        }
        if (offered) {
          if (pending && pending.version !== offered.version) shell.close(pending.rid).catch(() => {});
          pending = offered;
          bytesRid = null;
          await download(shell, true);
          return;
        }
        if (silent && get().status.kind !== 'checking') return;
        show({ kind: 'upToDate' });
      },

      async installUpdate() {
        const shell = updater();
        const update = pending;
        if (!shell || !update || get().status.kind === 'installing') return;
        if (!(await download(shell, false)) || bytesRid === null) return;
        show({ kind: 'installing', version: update.version });
        try {
          // The system's installer has the package now: restarting would bring back this very version.
          if ((await shell.install(update.rid, bytesRid)) === 'handedOver')
            show({ kind: 'handedOver', version: update.version });
          else await shell.restart();
        } catch (e) {
          console.error('update install failed', e);
          show({ kind: 'error', message: failureText(e, INSTALL_FAILED) });
        }
      },

      dismissUpdate: (version) => set({ dismissedVersion: version }),

      startChecks() {
        if (!stopChecks && updater()) {
          const check = () => void get().checkForUpdate({ silent: true });
          check();
          const timer = setInterval(check, CHECK_INTERVAL_MS);
          const onFocus = () => {
            if (now() - lastCheck >= CHECK_INTERVAL_MS) check();
          };
          window.addEventListener('focus', onFocus);
          stopChecks = () => {
            clearInterval(timer);
            window.removeEventListener('focus', onFocus);
          };
        }
        return () => stopChecks?.();
      },
    };
  });
}

export const UpdatesStore = createUpdatesStore({ updater: () => platform().updater });
