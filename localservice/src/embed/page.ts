// The player page: a video element that speaks the player protocol with the page that frames it.
// Its script runs in the browser; everything it needs is handed over as one JSON object.

export type EmbedMode = 'normal' | 'provider_error' | 'never_ready' | 'late_ready' | 'malformed';

export interface PageConfig {
  /** The clip under the media prefix. */
  clip: string;
  /** Origins allowed to frame and command the page. */
  parents: string[];
  mode: EmbedMode;
  /** How long a late bridge waits before it reports ready. */
  readyDelayMs: number;
}

export const PROVIDER_ERROR_DETAIL = 'видео недоступно у видеосервиса';

/** JSON that is safe inside a script element. */
const scriptJson = (v: unknown) =>
  JSON.stringify(v)
    .replace(/</g, '\\u003c')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');

// Plain browser script, kept free of anything that needs a build step.
const SCRIPT = String.raw`
(function (cfg) {
  'use strict';
  var WINDOW_MS = 6000, STATE_MS = 250, SEEK_START_S = 0.5, SEEK_LANDING_S = 10, APPLY_S = 0.8;
  var video = document.getElementById('v');
  var parentWin = window.parent;
  // The framing page's origin when the engine tells it; otherwise every allowed origin is tried,
  // and postMessage delivers only to the one that matches.
  var ancestors = location.ancestorOrigins;
  var targets = ancestors && ancestors.length
    ? cfg.parents.filter(function (o) { return o === ancestors[0]; })
    : cfg.parents.slice();
  var ready = false, until = { play: 0, pause: 0, seek: 0 }, seekTarget = 0, seekInFlight = null;

  function position() { var t = video.currentTime; return isFinite(t) && t > 0 ? t : 0; }
  function duration() { var d = video.duration; return isFinite(d) && d > 0 ? d : 0; }
  function post(payload) {
    if (parentWin === window) return;
    for (var i = 0; i < targets.length; i++) parentWin.postMessage({ __zeyoEmbed: payload }, targets[i]);
  }
  function report(type, name, origin, detail) {
    var e = { type: type, event: name, origin: origin, t: position(), playing: !video.paused && !video.ended,
      duration: duration() };
    if (detail) e.detail = detail;
    post(e);
  }
  function open(kind) { return until[kind] > 0 && Date.now() <= until[kind]; }
  function take(kind) { if (!open(kind)) return 'user'; until[kind] = 0; return 'remote'; }

  function becomeReady() {
    if (ready) return;
    ready = true;
    report('event', 'bridge_ready', 'auto');
    // The host shows position and length from state reports; it should not wait for playback to get one.
    report('state', 'state', 'auto');
  }

  function play() {
    if (!video.paused) return;
    until.play = Date.now() + WINDOW_MS;
    var p = video.play();
    if (p && p.catch) p.catch(function (err) {
      until.play = 0;
      if (err && err.name === 'NotAllowedError') report('event', 'unlock_required', 'auto');
    });
  }
  function pause() {
    if (video.paused) return;
    until.pause = Date.now() + WINDOW_MS;
    video.pause();
  }
  function seek(t) {
    seekTarget = Math.max(0, t);
    until.seek = Date.now() + WINDOW_MS;
    video.currentTime = seekTarget;
  }
  function isTime(t) { return typeof t === 'number' && isFinite(t); }

  window.addEventListener('message', function (msg) {
    if (msg.source !== parentWin || cfg.parents.indexOf(msg.origin) < 0) return;
    var data = msg.data, c = data && typeof data === 'object' ? data.__zeyoCmd : null;
    if (!ready || !c || typeof c !== 'object') return;
    if (c.cmd === 'play') play();
    else if (c.cmd === 'pause') pause();
    else if (c.cmd === 'seek' && isTime(c.t)) seek(c.t);
    else if (c.cmd === 'applystate' && typeof c.playing === 'boolean') {
      if (isTime(c.t) && Math.abs(c.t - position()) > APPLY_S) seek(c.t);
      if (c.playing) play(); else pause();
    }
  });

  video.addEventListener('play', function () { report('event', 'play', take('play')); });
  video.addEventListener('pause', function () { if (!video.ended) report('event', 'pause', take('pause')); });
  video.addEventListener('seeking', function () {
    var commanded = open('seek') && Math.abs(position() - seekTarget) <= SEEK_START_S;
    if (commanded) until.seek = 0;
    seekInFlight = commanded ? 'remote' : 'user';
  });
  video.addEventListener('seeked', function () {
    var near = Math.abs(position() - seekTarget) <= SEEK_LANDING_S;
    var origin = seekInFlight === 'remote' && near ? 'remote' : 'user';
    seekInFlight = null;
    report('event', 'seeked', origin);
  });
  video.addEventListener('ended', function () { report('event', 'ended', 'auto'); });
  video.addEventListener('durationchange', function () { if (ready) report('state', 'state', 'auto'); });
  video.addEventListener('error', function () {
    report('event', 'bridge_error', 'auto', 'видео не загрузилось');
  });
  video.addEventListener('loadedmetadata', function () {
    if (cfg.mode === 'provider_error') {
      report('event', 'provider_error', 'auto', ${JSON.stringify(PROVIDER_ERROR_DETAIL)});
    } else if (cfg.mode === 'late_ready') {
      setTimeout(becomeReady, cfg.readyDelayMs);
    } else if (cfg.mode !== 'never_ready') {
      becomeReady();
    }
  });

  var malformed = [
    { type: 'state', t: -1, playing: true },
    { type: 'state', currentTime: 'soon', duration: -5 },
    { type: 'bogus', event: 'play', origin: 'user' },
    'state',
  ];
  var round = 0;
  setInterval(function () {
    if (!ready || video.paused || video.ended) return;
    if (cfg.mode === 'malformed') {
      post(malformed[round++ % malformed.length]);
    }
    report('state', 'state', 'auto');
  }, STATE_MS);

  video.src = '/zeyo-media/' + cfg.clip;
})(CONFIG);
`;

export function playerPage(config: PageConfig, nonce: string): string {
  return `<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Плеер</title>
<style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  video { display: block; width: 100%; height: 100%; object-fit: contain; background: #000; }
</style>
</head>
<body>
<video id="v" controls playsinline preload="auto"></video>
<script nonce="${nonce}">${SCRIPT.replace('CONFIG', () => scriptJson(config))}</script>
</body>
</html>`;
}
