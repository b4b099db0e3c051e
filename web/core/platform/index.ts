import { isDesktop } from '../shell';
import { createBrowserPlatform } from './browser';
import { createDesktopPlatform } from './desktop';
import type { Platform } from './platform';

export * from './platform';

let chosen: Platform | null = null;

/** Picks the implementation for this page: the shell's when its bridge is there. Called once at start
 * (and by tests that put a fake shell in place). */
export function choosePlatform(
  p: Platform = isDesktop() ? createDesktopPlatform() : createBrowserPlatform(),
): Platform {
  chosen = p;
  return p;
}

export function platform(): Platform {
  return chosen ?? choosePlatform();
}
