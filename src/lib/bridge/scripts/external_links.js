// Links meant for a new window, or clicked with Ctrl or Shift, open in the system's own programs.
(function () {
  'use strict';
  const bridge = window.__ZEYO_BRIDGE__;
  if (!bridge) return;
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  function nearestAnchor(event) {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement) return node;
      if (node instanceof SVGAElement) return node;
    }
    return null;
  }

  function address(anchor) {
    const raw = anchor instanceof SVGAElement ? anchor.href.baseVal : anchor.getAttribute('href');
    if (!raw) return null;
    try {
      return new URL(raw, document.baseURI);
    } catch {
      return null;
    }
  }

  // Bubble phase on window: the page's own handlers have had their chance to cancel first.
  window.addEventListener('click', (event) => {
    if (event.button !== 0 || event.defaultPrevented || event.metaKey || event.altKey) return;
    const anchor = nearestAnchor(event);
    if (!anchor) return;
    const target = anchor instanceof SVGAElement ? anchor.target.baseVal : anchor.target;
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = address(anchor);
    if (!url || !schemes.has(url.protocol)) return;
    event.preventDefault();
    bridge
      .invoke('opener_open_url', { url: url.href })
      .catch((e) => console.warn('open external', e.message));
  });
})();
