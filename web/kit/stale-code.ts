// A page that was open while its code was replaced on the server asks for chunks that are gone, and the
// screen it was opening breaks. Loading the page again fetches the new entry and its chunks. Only once
// in a while: a chunk that is missing for good must still reach the error boundary, not reload forever.
export const STALE_RELOAD_KEY = 'zeyo.staleReload';
const AGAIN_AFTER_MS = 30_000;

/** The event the bundler's loader fires when a chunk or its styles fail to load. */
export const PRELOAD_ERROR = 'vite:preloadError';

type Stamps = Pick<Storage, 'getItem' | 'setItem'>;

// Touched only when a chunk fails: reading the storage itself may throw in a locked-down page.
const session: Stamps = {
  getItem: (k) => sessionStorage.getItem(k),
  setItem: (k, v) => sessionStorage.setItem(k, v),
};

interface Deps {
  target: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
  storage?: Stamps;
  reload(): void;
  now?: () => number;
}

export function reloadOnStaleCode({ target, storage = session, reload, now = Date.now }: Deps): () => void {
  const onError = (e: Event) => {
    let last = NaN;
    try {
      last = Number(storage.getItem(STALE_RELOAD_KEY));
    } catch {
      // Unreadable storage: the stamp below fails too, and no reload happens.
    }
    const t = now();
    if (Number.isFinite(last) && last > 0 && t - last < AGAIN_AFTER_MS) {
      console.error('chunk missing after a fresh reload', e);
      return;
    }
    try {
      storage.setItem(STALE_RELOAD_KEY, String(t));
    } catch {
      return; // Without a stamp a reload could loop; let the error boundary speak instead.
    }
    e.preventDefault();
    reload();
  };
  target.addEventListener(PRELOAD_ERROR, onError);
  return () => target.removeEventListener(PRELOAD_ERROR, onError);
}
