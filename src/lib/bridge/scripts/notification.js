// The page's Notification object, routed to the shell's system notifications.
(function () {
  'use strict';
  const bridge = window.__ZEYO_BRIDGE__;
  if (!bridge) return;

  let permission = 'default';
  const settle = (answer) => {
    if (answer === 'prompt' || answer === 'prompt-with-rationale') permission = 'default';
    else if (answer === 'granted' || answer === 'denied' || answer === 'default') permission = answer;
    return permission;
  };

  class ZeyoNotification extends EventTarget {
    constructor(title, options) {
      super();
      if (arguments.length === 0) throw new TypeError('Notification needs a title');
      const opts = options && typeof options === 'object' ? options : {};
      this.title = String(title);
      this.body = opts.body === undefined ? '' : String(opts.body);
      this.icon = opts.icon === undefined ? '' : String(opts.icon);
      this.tag = opts.tag === undefined ? '' : String(opts.tag);
      this.data = opts.data === undefined ? null : opts.data;
      this.onclick = this.onshow = this.onerror = this.onclose = null;
      let plain;
      try {
        plain = JSON.parse(JSON.stringify(opts));
      } catch {
        // Options the shell cannot take as JSON (cycles, big integers): keep what a notification shows.
        plain = { body: this.body, icon: this.icon, tag: this.tag };
      }
      bridge
        .invoke('notification_notify', { ...plain, title: this.title })
        .then(() => this.dispatchEvent(new Event('show')))
        .catch((e) => {
          console.warn('notification', e.message);
          this.dispatchEvent(new Event('error'));
        });
    }

    dispatchEvent(event) {
      const handler = this['on' + event.type];
      if (typeof handler === 'function') handler.call(this, event);
      return super.dispatchEvent(event);
    }

    close() {}

    static get permission() {
      return permission;
    }

    static requestPermission(callback) {
      const done = bridge.invoke('notification_request_permission', {}).then(settle, (e) => {
        console.warn('notification permission', e.message);
        return permission;
      });
      if (typeof callback === 'function') done.then(callback);
      return done;
    }
  }

  Object.defineProperty(window, 'Notification', {
    value: ZeyoNotification,
    writable: false,
    configurable: true,
  });
  bridge.invoke('notification_is_permission_granted', {}).then(
    (granted) => {
      if (granted === true) permission = 'granted';
    },
    () => {},
  );
})();
