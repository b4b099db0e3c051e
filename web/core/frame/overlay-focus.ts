// Focus follows dialogs: it moves into an overlay when it opens, stays inside while Tab cycles, and
// returns where it was when the overlay closes.

const FOCUSABLE = [
  'button:not([disabled])',
  '[href]',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

function visible(el: HTMLElement): boolean {
  return el.getClientRects().length > 0 || getComputedStyle(el).position === 'fixed';
}

export function focusablesIn(root: Element): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(visible);
}

const overlays = () => Array.from(document.querySelectorAll<HTMLElement>('.zeyo-overlay'));
const topmost = () => overlays().at(-1) ?? null;

export function installOverlayFocus(): () => void {
  const remembered = new Map<Element, Element | null>();
  // A dialog may take the focus itself before it is noticed here, so the element that had the focus
  // is found in a short history rather than read from the document at that moment.
  const history: Element[] = [];
  const onFocusIn = (e: FocusEvent) => {
    if (!(e.target instanceof Element)) return;
    history.push(e.target);
    if (history.length > 16) history.shift();
  };
  document.addEventListener('focusin', onFocusIn, true);

  const focusBefore = (overlay: Element): Element | null => {
    const active = document.activeElement;
    if (active && active !== document.body && !overlay.contains(active)) return active;
    for (let i = history.length - 1; i >= 0; i--) {
      if (!overlay.contains(history[i])) return history[i];
    }
    return null;
  };

  const opened = (overlay: HTMLElement) => {
    if (remembered.has(overlay)) return;
    remembered.set(overlay, focusBefore(overlay));
    requestAnimationFrame(() => {
      if (!overlay.isConnected || overlay.contains(document.activeElement)) return;
      const target = focusablesIn(overlay)[0] ?? overlay;
      if (target === overlay && !overlay.hasAttribute('tabindex')) overlay.tabIndex = -1;
      target.focus({ preventScroll: true });
    });
  };

  const closed = (overlay: Element) => {
    if (!remembered.has(overlay)) return;
    const back = remembered.get(overlay);
    remembered.delete(overlay);
    const top = topmost();
    if (back instanceof HTMLElement && back.isConnected && !(top && top.contains(document.activeElement))) {
      back.focus({ preventScroll: true });
    }
  };

  const each = (nodes: NodeList, fn: (el: HTMLElement) => void) => {
    nodes.forEach((n) => {
      if (!(n instanceof HTMLElement)) return;
      if (n.classList.contains('zeyo-overlay')) fn(n);
      else n.querySelectorAll<HTMLElement>(':scope > .zeyo-overlay').forEach(fn);
    });
  };

  const observer = new MutationObserver((records) => {
    for (const r of records) {
      each(r.addedNodes, opened);
      each(r.removedNodes, closed);
    }
  });
  // Overlays live directly on the body; watching only its children keeps busy screens cheap.
  observer.observe(document.body, { childList: true });
  overlays().forEach(opened);

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
    const top = topmost();
    if (!top) return;
    const items = focusablesIn(top);
    const active = document.activeElement as HTMLElement | null;
    const inside = !!active && top.contains(active);
    if (items.length === 0) {
      e.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    if (e.shiftKey && (!inside || active === first)) {
      e.preventDefault();
      last.focus({ preventScroll: true });
    } else if (!e.shiftKey && (!inside || active === last)) {
      e.preventDefault();
      first.focus({ preventScroll: true });
    }
  };
  window.addEventListener('keydown', onKeyDown, true);

  return () => {
    observer.disconnect();
    document.removeEventListener('focusin', onFocusIn, true);
    window.removeEventListener('keydown', onKeyDown, true);
  };
}
