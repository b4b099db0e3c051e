import type { AppContext } from '../context.ts';
import type { EmbedMode } from './page.ts';

/** How the player page behaves right now; tests switch it, every run starts normal. */
export interface EmbedSwitch {
  mode: EmbedMode;
  readyDelayMs: number;
}

const perService = new WeakMap<AppContext, EmbedSwitch>();

export function embedSwitchOf(ctx: AppContext): EmbedSwitch {
  let s = perService.get(ctx);
  if (!s) perService.set(ctx, (s = { mode: 'normal', readyDelayMs: 0 }));
  return s;
}
