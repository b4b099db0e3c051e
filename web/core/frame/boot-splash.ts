// index.html paints the brand before the bundle runs (so a slow start never shows an empty window); once
// the page has drawn its own first frame, that brand fades into the splash and goes.

const FADE_MS = 250;

export function endBootSplash(doc: Document = document): void {
  const el = doc.getElementById('boot-splash');
  if (!el || el.classList.contains('boot-splash--gone')) return;
  if (doc.documentElement.getAttribute('data-motion') === 'off') {
    el.remove();
    return;
  }
  el.classList.add('boot-splash--gone');
  const remove = () => el.remove();
  el.addEventListener('transitionend', remove, { once: true });
  // No transition runs under reduced motion, so no event comes either.
  setTimeout(remove, FADE_MS + 150);
}
