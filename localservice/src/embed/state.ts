// How the player page behaves in this run; tests switch it.
import type { EmbedMode } from './page.ts';

/** How the player page behaves right now; tests switch it, every run starts normal. */
export interface EmbedSwitch {
  mode: EmbedMode;
  readyDelayMs: number;
}

export const newEmbedSwitch = (): EmbedSwitch => ({ mode: 'normal', readyDelayMs: 0 });
