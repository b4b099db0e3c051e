// Before a player mounts, the shell is asked to draw the page the way videos need. Asked once per page:
// the shell keeps that drawing from then on. A refusal is only logged — the video is still shown.
import { platform } from '../../core/platform';

let asked: Promise<void> | null = null;

export function prepareVideoDrawing(): Promise<void> {
  const prepare = platform().prepareVideo;
  if (!prepare) return Promise.resolve();
  asked ??= prepare().catch((e) => console.warn('video drawing', e));
  return asked;
}

/** For tests that swap the platform. */
export function forgetVideoDrawing(): void {
  asked = null;
}
