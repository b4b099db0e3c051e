// One window-level key listener in the capture phase for every open dialog: only the topmost dialog sees
// Escape and Enter, and they go no further, so page-level shortcuts (back on Escape) stay quiet.
type KeyHandler = (e: KeyboardEvent) => boolean;

const stack: { handler: KeyHandler }[] = [];

function onKeyDown(e: KeyboardEvent) {
  const top = stack[stack.length - 1];
  if (!top) return;
  if (top.handler(e)) {
    e.preventDefault();
    e.stopImmediatePropagation();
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
