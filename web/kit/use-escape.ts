// Escape for what sits inside the page: a side panel, a menu, a reply being written.
import { useEffect, useRef, useState } from 'react';
import { nextEscapeOrder, pushEscape } from './overlay-keys';

/**
 * While `active`, Escape calls `close` — unless something opened later or inside it takes the key
 * first, or a dialog is open above the page. `close` may answer false to let the key pass on.
 *
 * The place in the order is taken while rendering, when `active` turns on: a parent renders before
 * its children (so the inner one comes first), and a later opening after an earlier one.
 */
export function useEscape(close: () => boolean | void, active = true): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  const [place, setPlace] = useState(() => ({ active, order: nextEscapeOrder() }));
  if (place.active !== active) setPlace({ active, order: nextEscapeOrder() });
  const order = place.order;
  useEffect(() => {
    if (!active) return;
    return pushEscape(() => latest.current() !== false, order);
  }, [active, order]);
}
