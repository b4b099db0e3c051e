import { isDesktop } from './shell';

// Where the service lives. Inside the shell the bridge says so; the built browser version is served by
// the service host itself (same origin); the development server uses the build-time default.
export function serviceOrigin(): string {
  if (isDesktop()) return window.__ZEYO_BRIDGE__!.serviceOrigin;
  if (import.meta.env.DEV || import.meta.env.MODE === 'test') return __DEFAULT_SERVICE_ORIGIN__;
  return window.location.origin;
}

export const apiBase = (): string => `${serviceOrigin()}/zeyo-api/`;
export const wsBase = (): string => `${serviceOrigin().replace(/^http/, 'ws')}/zeyo-api/`;

/** Public host names of the service (ASCII and Cyrillic spellings), for recognising invitation links. */
export const publicHosts: readonly string[] = __PUBLIC_HOSTS__;
export const appVersion: string = __APP_VERSION__;

/** Where users write to the service's people (ban screen, about page). */
export const supportEmail = 'support@zeyo.ru';
