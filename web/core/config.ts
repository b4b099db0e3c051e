import { platform } from './platform';

// Where the service lives: the shell says so through its bridge; a browser page knows it from its build.
export const serviceOrigin = (): string => platform().serviceOrigin();

export const apiBase = (): string => `${serviceOrigin()}/zeyo-api/`;
export const wsBase = (): string => `${serviceOrigin().replace(/^http/, 'ws')}/zeyo-api/`;

/** Public host names of the service (ASCII and Cyrillic spellings), for recognising invitation links. */
export const publicHosts: readonly string[] = __PUBLIC_HOSTS__;
export const appVersion: string = __APP_VERSION__;

/** Where users write to the service's people (ban screen, about page). */
export const supportEmail = 'support@zeyo.ru';
