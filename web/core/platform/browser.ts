// The platform in a browser tab: no shell, so only what a web page can do itself.
import { localArea } from '../../kit/local-store';
import type { Platform } from './platform';
import { systemTexts } from './system-names';

const SECRET_PREFIX = 'zeyo.secure.';

// The built browser version is served by the service host itself (same origin); the development
// server and tests use the build-time default.
function pageServiceOrigin(): string {
  if (import.meta.env.DEV || import.meta.env.MODE === 'test') return __DEFAULT_SERVICE_ORIGIN__;
  return window.location.origin;
}

export function createBrowserPlatform(): Platform {
  return {
    build: 'web',
    serviceOrigin: pageServiceOrigin,
    // A browser speaks the product's wording.
    texts: systemTexts('windows'),
    version: () => Promise.resolve(__APP_VERSION__),
    setBadge: () => {},
    zoom: null,
    keepTheme: null,
    prepareVideo: null,
    secrets: {
      get: async (key) => localArea.read(SECRET_PREFIX + key),
      // A full or blocked storage keeps the session only until the tab closes.
      set: async (key, value) => void localArea.write(SECRET_PREFIX + key, value),
      delete: async (key) => void localArea.remove(SECRET_PREFIX + key),
    },
    signIn: {
      returnUrl: () => window.location.origin + window.location.pathname,
      open(url) {
        window.location.assign(url);
        return false;
      },
    },
    deepLinks: null,
    tray: null,
    notifier: null,
    updater: null,
    vkSession: null,
    openVkLogin: (address) => void window.open(address, 'zeyo-vk-login', 'width=900,height=720'),
    mediaPicker: null,
  };
}
