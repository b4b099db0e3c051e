// The player bar's words and which keys it takes.

/** Whole seconds as H:MM:SS with hours, else M:SS. */
export function formatPosition(seconds: number): string {
  const total = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

export interface BarState {
  t: number;
  playing: boolean;
  duration: number;
  ready: boolean;
  degraded: boolean;
}

export function barText(b: BarState): string {
  let text = formatPosition(b.t);
  if (b.duration > 0) text += ` / ${formatPosition(b.duration)}`;
  text += b.playing ? ' · играет' : ' · пауза';
  if (!b.ready) text += ' · плеер загружается…';
  else if (b.degraded) text += ' · догоняем комнату…';
  return text;
}

export type BarKey = 'back' | 'toggle' | 'forward' | 'chat';

interface KeyLike {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  defaultPrevented: boolean;
  target: EventTarget | null;
}

const typingInto = (el: Element) =>
  el.matches('input, textarea, select, [contenteditable=""], [contenteditable="true"]') ||
  (el as HTMLElement).isContentEditable === true;

/** The bar's action for a key press on the page, or null when the key is not the bar's. */
export function barKey(e: KeyLike, ready: boolean, doc: Document = document): BarKey | null {
  if (!ready || e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return null;
  const keys: Record<string, BarKey> = {
    ArrowLeft: 'back',
    ArrowRight: 'forward',
    ' ': 'toggle',
    Enter: 'chat',
  };
  const action = Object.hasOwn(keys, e.key) ? keys[e.key] : undefined;
  if (!action) return null;
  const el = e.target instanceof Element ? e.target : null;
  if (el && typingInto(el)) return null;
  if (doc.querySelector('dialog[open], [aria-modal="true"], [role="alertdialog"]')) return null;
  if ((action === 'toggle' || action === 'chat') && el?.closest('button')) return null;
  return action;
}
