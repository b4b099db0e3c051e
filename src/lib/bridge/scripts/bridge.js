// The page's only door to the shell. Injected at document start into the application's own pages;
// the shell replaces ZEYO_CONFIG with {key, serviceOrigin, windowLabel, appOrigin, handler, system}.
/* global ZEYO_CONFIG */
(function (config) {
  'use strict';
  if (window.location.origin !== config.appOrigin || window.__ZEYO_BRIDGE__) return;
  const channel =
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[config.handler];
  if (!channel) return;
  const key = config.key;

  const asError = (e) => {
    if (e instanceof Error) return e;
    if (typeof e === 'string') return new Error(e);
    return new Error(e && typeof e.message === 'string' ? e.message : String(e));
  };

  function invoke(command, args) {
    if (typeof command !== 'string') return Promise.reject(new Error('command must be a string'));
    let message;
    try {
      // Round-trip through JSON so only plain data crosses, and undefined fields vanish as in fetch bodies.
      message = JSON.parse(
        JSON.stringify({
          key,
          cmd: command,
          args: args === undefined ? {} : args,
        }),
      );
    } catch (e) {
      return Promise.reject(asError(e));
    }
    return channel.postMessage(message).then(
      (value) => (value === undefined ? null : value),
      (e) => Promise.reject(asError(e)),
    );
  }

  const handlers = new Map();

  function listen(event, handler) {
    if (typeof handler !== 'function') throw new TypeError('handler must be a function');
    let set = handlers.get(event);
    if (!set) {
      set = new Set();
      handlers.set(event, set);
      invoke('event_listen', { event }).catch((e) => console.warn('event_listen', event, e.message));
    }
    const entry = { handler };
    set.add(entry);
    return function unlisten() {
      if (!set.delete(entry) || set.size > 0 || handlers.get(event) !== set) return;
      handlers.delete(event);
      invoke('event_unlisten', { event }).catch((e) => console.warn('event_unlisten', event, e.message));
    };
  }

  function emit(event, payload, target) {
    const body = { event, payload: payload === undefined ? null : payload };
    const done =
      target === undefined ? invoke('event_emit', body) : invoke('event_emit_to', { ...body, target });
    return done.then(() => undefined);
  }

  // The shell dispatches each event as a 'zeyo:event' CustomEvent; handler errors must not stop the others.
  function deliver(event, payload) {
    const set = handlers.get(event);
    if (!set) return;
    for (const entry of [...set]) {
      try {
        entry.handler(payload);
      } catch (e) {
        console.error('event handler', event, e);
      }
    }
  }

  const bridge = Object.freeze({
    invoke,
    listen,
    emit,
    serviceOrigin: config.serviceOrigin,
    windowLabel: config.windowLabel,
    system: config.system,
  });
  Object.defineProperty(window, '__ZEYO_BRIDGE__', {
    value: bridge,
    enumerable: false,
  });
  window.addEventListener('zeyo:event', (e) => {
    if (e.detail && typeof e.detail.event === 'string') deliver(e.detail.event, e.detail.payload);
  });
})(ZEYO_CONFIG);
