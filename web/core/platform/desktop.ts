// The platform inside the desktop shell: everything goes through the typed shell commands.
import { bridge, invoke, listen, ShellError } from '../shell';
import type { DownloadProgress } from '../shell-wires';
import { UpdaterFailure, type Platform } from './platform';
import { systemKind, systemTexts } from './system-names';

const warnOn = (what: string) => (e: unknown) => console.warn(what, e);

// The shell's verification errors all speak of the signature ("The signature does not match…",
// "The update signature cannot be checked…"); everything else is a plain failure.
const SIGNATURE_TEXT = /^the (update )?signature\b/i;

export function updaterFailure(e: unknown): UpdaterFailure {
  if (e instanceof UpdaterFailure) return e;
  const text = e instanceof Error ? e.message : String(e);
  return new UpdaterFailure(
    e instanceof ShellError && SIGNATURE_TEXT.test(text) ? 'signature' : 'failed',
    text,
  );
}

export function createDesktopPlatform(): Platform {
  let version: Promise<string | null> | null = null;
  let channels = 0;
  return {
    build: 'desktop',
    serviceOrigin: () => bridge()?.serviceOrigin ?? '',
    texts: systemTexts(systemKind()),
    version() {
      version ??= invoke('app_version').catch((e) => {
        console.warn('app version', e);
        return null;
      });
      return version;
    },
    setBadge: (count) => void invoke('window_set_badge_count', { count }).catch(warnOn('badge')),
    zoom: (value) => void invoke('webview_set_zoom', { value }).catch(warnOn('setZoom')),
    keepTheme: (theme) => void invoke('set_first_paint_theme', { theme }).catch(warnOn('first paint theme')),
    prepareVideo: () => invoke('prepare_video_drawing'),
    secrets: {
      get: (key) => invoke('secure_get', { key }),
      set: (key, value) => invoke('secure_set', { key, value }),
      delete: (key) => invoke('secure_delete', { key }),
    },
    signIn: {
      returnUrl: () => null,
      open(url, failed) {
        invoke('opener_open_url', { url }).catch((e) => failed(e instanceof Error ? e.message : String(e)));
        return true;
      },
    },
    deepLinks: {
      current: () => invoke('deep_link_get_current'),
      onLinks: (handler) => listen('deep-link://new-url', handler),
    },
    tray: {
      setCloseToTray: (enabled) =>
        void invoke('set_close_to_tray', { enabled }).catch(warnOn('close_to_tray')),
      autostartEnabled: () => invoke('autostart_is_enabled'),
      setAutostart: (on) => (on ? invoke('autostart_enable') : invoke('autostart_disable')),
      onHidden: (handler) => listen('zeyo-hidden-to-tray', handler),
    },
    notifier: {
      permitted: () => invoke('notification_is_permission_granted'),
      requestPermission: () => invoke('notification_request_permission'),
      notify: (title, body) => invoke('notification_notify', { title, body }),
    },
    updater: {
      check: () => invoke('updater_check'),
      async download(rid, onProgress: (p: DownloadProgress) => void) {
        const channel = `updater-progress-${++channels}` as const;
        const stop = listen(channel, onProgress);
        try {
          return await invoke('updater_download', { rid, channel });
        } catch (e) {
          throw updaterFailure(e);
        } finally {
          stop();
        }
      },
      install: (rid, bytesRid) =>
        invoke('updater_install', { rid, bytesRid }).then(
          (a) => (a.handedOver ? 'handedOver' : 'restart'),
          (e) => {
            throw updaterFailure(e);
          },
        ),
      close: (rid) => invoke('updater_close', { rid }),
      // On Linux the package went to the system's installer: a restart now would bring back this very version.
      restart: () => (systemKind() === 'linux' ? Promise.resolve() : invoke('process_restart')),
    },
    vkSession: {
      status: () => invoke('vk_session_status'),
      signOut: () => invoke('vk_sign_out'),
      onChange: (handler) => listen('vk-session-changed', handler),
    },
    openVkLogin: () => void invoke('vk_open_login').catch(() => undefined),
    mediaPicker: {
      open: (site) => void invoke('media_picker_open', { site }).catch(() => undefined),
      onPicked: (handler) => listen('media-picked', handler),
    },
  };
}
