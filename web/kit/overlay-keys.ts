// One window-level key listener in the capture phase for the whole page, so that page-level shortcuts
// (back on Escape) stay quiet while something closer takes the key. Two layers:
// - dialogs over everything (`pushOverlayKeys`): only the topmost sees Escape and Enter, and while one
//   is open nothing below it gets Escape;
// - what Escape closes inside the page (`pushEscape`: a side panel, a menu, a reply being written): the
//   innermost, most recently opened one takes it, and it goes no further.
type KeyHandler = (e: KeyboardEvent) => boolean;

const stack: { handler: KeyHandler }[] = [];
const closers: { order: number; take: () => boolean }[] = [];

const stop = (e: KeyboardEvent) => {
  e.preventDefault();
  e.stopImmediatePropagation();
};

function onKeyDown(e: KeyboardEvent) {
  const top = stack[stack.length - 1];
  if (top) {
    if (top.handler(e)) stop(e);
    return;
  }
  if (e.key !== 'Escape' || e.isComposing || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  // A dimmed overlay of someone else's making is above the page: its rules, not ours.
  if (document.querySelector('.zeyo-overlay')) return;
  const newestFirst = [...closers].sort((a, b) => b.order - a.order);
  for (const c of newestFirst) {
    if (c.take()) return stop(e);
  }
}

// Installed when the kit loads, so it comes before any window listener a page adds later.
if (typeof window !== 'undefined') window.addEventListener('keydown', onKeyDown, true);

/** Registers a dialog's key handler (true = handled); returns the function that removes it. */
export function pushOverlayKeys(handler: KeyHandler): () => void {
  const entry = { handler };
  stack.push(entry);
  return () => {
    const i = stack.indexOf(entry);
    if (i >= 0) stack.splice(i, 1);
  };
}

let opened = 0;

/** The next place in the Escape order: what asks later (opens later, or sits inside) comes first. */
export const nextEscapeOrder = () => ++opened;

/**
 * Registers something Escape closes below the dialogs; `take` answers whether it took the key
 * (false lets it pass to the next one). Returns the function that removes it.
 */
export function pushEscape(take: () => boolean, order = nextEscapeOrder()): () => void {
  const entry = { order, take };
  closers.push(entry);
  return () => {
    const i = closers.indexOf(entry);
    if (i >= 0) closers.splice(i, 1);
  };
}
