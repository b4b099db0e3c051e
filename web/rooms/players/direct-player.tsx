// The page's own video element, for direct files and HLS streams. It obeys the host's commands and
// reports what happened, telling the viewer's own actions apart from the effects of commands.
import { useEffect, useRef, type RefObject } from 'react';
import { isHlsLink } from './links';
import type { PlayerCommand, PlayerEvent, PlayerHandle } from './types';

/** How long after a command an event of its kind is still taken to be the command's. */
export const REMOTE_WINDOW_MS = 6000;
/** Least time between two state reports from time updates. */
export const STATE_REPORT_MS = 400;
/** A `seeked` this far from the commanded position is not the command's, even inside its window. */
const SEEK_LANDING_S = 10;
/** While a seek starts, a position this close to the commanded one is that seek; another is the viewer's. */
const SEEK_START_S = 0.5;
/** After a command lands, a flip of the play state against it is the engine's for this long. */
export const SETTLE_MS = 1000;
/** `applystate` moves the position only when it is off by more than this. */
const APPLY_TOLERANCE_S = 0.8;
/** Play rates taken from the host; anything else is refused. */
export const MIN_RATE = 0.5;
export const MAX_RATE = 2;
const HLS_TYPE = 'application/vnd.apple.mpegurl';
const HAVE_FUTURE_DATA = 3;

export const HLS_UNSUPPORTED = 'поток HLS не поддерживается';
export const HLS_FAILED = 'поток не загрузился';
export const FILE_FAILED = 'файл не открылся';

/** The part of hls.js this player uses. */
export interface HlsInstance {
  on(event: string, listener: (event: string, data: { fatal?: boolean }) => void): void;
  loadSource(src: string): void;
  attachMedia(media: HTMLMediaElement): void;
  destroy(): void;
}
export interface HlsModule {
  default: {
    isSupported(): boolean;
    Events: { ERROR: string };
    new (): HlsInstance;
  };
}

/** Loaded on demand: most links are plain files, and the library is large. */
const loadHlsLibrary = () => import('hls.js') as unknown as Promise<HlsModule>;

const finite = (n: number) => (Number.isFinite(n) && n > 0 ? n : 0);

/**
 * Drives one video element for one link. Created per link; `destroy` tears it down.
 * Time is read from `Date.now`, so fake timers move it in tests.
 */
export class DirectPlayback implements PlayerHandle {
  private playUntil = 0;
  private pauseUntil = 0;
  private seekUntil = 0;
  private seekTarget = 0;
  /** Whether the seek under way (between `seeking` and `seeked`) is the commanded one. */
  private seekInFlight: 'remote' | 'user' | null = null;
  /** The play state the player was last told to be in (by a command or the viewer's own act). */
  private told: boolean | null = null;
  /** Until when the last command that landed is settling; see `stray`. */
  private settleUntil = 0;
  private lastStateAt = -Infinity;
  /** The position of the last report of any kind. */
  private lastStateT = 0;
  private ready = false;
  private torn = false;
  private hls: HlsInstance | null = null;
  private readonly listeners: [string, () => void][] = [];

  constructor(
    private readonly video: HTMLVideoElement,
    link: string,
    private readonly emit: (event: PlayerEvent) => void,
    loadHls: () => Promise<HlsModule> = loadHlsLibrary,
  ) {
    this.listen('loadedmetadata', () => {
      if (this.ready) return;
      this.ready = true;
      this.report('event', 'bridge_ready', 'auto');
    });
    this.listen('timeupdate', () => {
      if (this.video.seeking) return;
      // A starved element says so by its ready state; but WebKitGTK can keep that at HAVE_CURRENT_DATA for a
      // whole playback, so a position that moved since the last report counts as playing.
      if (this.video.readyState < HAVE_FUTURE_DATA && this.position() === this.lastStateT) return;
      const now = Date.now();
      if (now - this.lastStateAt < STATE_REPORT_MS) return;
      this.lastStateAt = now;
      this.report('state', 'state', 'auto');
    });
    this.listen('durationchange', () => this.report('state', 'state', 'auto'));
    this.listen('play', () => this.playState('play'));
    this.listen('pause', () => {
      if (this.video.ended) return;
      this.playState('pause');
    });
    this.listen('seeking', () => {
      const atTarget = Math.abs(this.position() - this.seekTarget) <= SEEK_START_S;
      // WebKitGTK can say `seeking` twice for one seek: the repeat is still the command's.
      const commanded = atTarget && (this.windowOpen(this.seekUntil) || this.seekInFlight === 'remote');
      if (commanded) this.seekUntil = 0;
      else this.settleUntil = 0;
      this.seekInFlight = commanded ? 'remote' : 'user';
    });
    this.listen('seeked', () => {
      const near = Math.abs(this.position() - this.seekTarget) <= SEEK_LANDING_S;
      let origin: PlayerEvent['origin'];
      if (this.seekInFlight !== null) {
        // A seek is judged by how it started, however long the buffering took.
        origin = this.seekInFlight === 'remote' && near ? 'remote' : 'user';
      } else {
        origin = this.windowOpen(this.seekUntil) && near ? 'remote' : 'user';
        if (origin === 'remote') this.seekUntil = 0;
      }
      this.seekInFlight = null;
      this.settleUntil = origin === 'remote' ? Date.now() + SETTLE_MS : 0;
      this.report('event', 'seeked', origin);
    });
    this.listen('ended', () => this.report('event', 'ended', 'auto'));
    this.listen('error', () => this.report('event', 'provider_error', 'auto', FILE_FAILED));

    if (isHlsLink(link) && video.canPlayType(HLS_TYPE) === '') void this.attachHls(link, loadHls);
    else video.src = link;
  }

  send(command: PlayerCommand): void {
    if (this.torn) return;
    switch (command.cmd) {
      case 'play':
        return this.play();
      case 'pause':
        return this.pause();
      case 'seek':
        return this.seek(command.t);
      case 'applystate':
        if (Number.isFinite(command.t) && Math.abs(command.t - this.position()) > APPLY_TOLERANCE_S) {
          this.seek(command.t);
        }
        return command.playing ? this.play() : this.pause();
      case 'rate':
        if (Number.isFinite(command.rate) && command.rate >= MIN_RATE && command.rate <= MAX_RATE) {
          this.video.playbackRate = command.rate;
        }
        return;
    }
  }

  destroy(): void {
    this.torn = true;
    this.hls?.destroy();
    this.hls = null;
    this.video.removeAttribute('src');
    this.video.load();
    for (const [name, fn] of this.listeners) this.video.removeEventListener(name, fn);
    this.listeners.length = 0;
  }

  private play(): void {
    this.told = true;
    if (!this.video.paused) return;
    this.playUntil = Date.now() + REMOTE_WINDOW_MS;
    let started: Promise<void> | undefined;
    try {
      started = this.video.play();
    } catch (err) {
      this.refused(err);
      return;
    }
    started?.catch((err: unknown) => this.refused(err));
  }

  private refused(err: unknown): void {
    this.playUntil = 0;
    if (this.torn) return;
    if (err instanceof DOMException && err.name === 'NotAllowedError') {
      this.report('event', 'unlock_required', 'auto');
    }
  }

  private pause(): void {
    this.told = false;
    if (this.video.paused) return;
    this.pauseUntil = Date.now() + REMOTE_WINDOW_MS;
    this.video.pause();
  }

  private seek(t: number): void {
    if (!Number.isFinite(t)) return;
    this.seekTarget = Math.max(0, t);
    this.seekUntil = Date.now() + REMOTE_WINDOW_MS;
    this.video.currentTime = this.seekTarget;
  }

  private async attachHls(link: string, loadHls: () => Promise<HlsModule>): Promise<void> {
    let Hls: HlsModule['default'];
    try {
      Hls = (await loadHls()).default;
    } catch {
      if (!this.torn) this.report('event', 'provider_error', 'auto', HLS_FAILED);
      return;
    }
    if (this.torn) return;
    if (!Hls.isSupported()) {
      this.report('event', 'provider_error', 'auto', HLS_UNSUPPORTED);
      return;
    }
    const hls = new Hls();
    this.hls = hls;
    hls.on(Hls.Events.ERROR, (_event, data) => {
      if (data?.fatal && !this.torn) this.report('event', 'provider_error', 'auto', HLS_FAILED);
    });
    hls.loadSource(link);
    hls.attachMedia(this.video);
  }

  private windowOpen(until: number): boolean {
    return until > 0 && Date.now() <= until;
  }

  /**
   * A play or pause event. Just after a command landed, or while a commanded seek runs, WebKitGTK's
   * pipeline can flip the element out of the state it was told to be in (a `play` some 150 ms after an
   * applied pause, with nobody calling play): no viewer's act, so it is reported as the engine's and
   * the element is put back.
   */
  private playState(kind: 'play' | 'pause'): void {
    const origin = this.takeWindow(kind);
    const playing = kind === 'play';
    if (origin === 'remote') this.settleUntil = Date.now() + SETTLE_MS;
    else if (this.stray(playing)) {
      this.report('event', kind, 'auto');
      if (this.told) this.play();
      else this.pause();
      return;
    } else this.told = playing;
    this.report('event', kind, origin);
  }

  private stray(playing: boolean): boolean {
    if (this.told === null || this.told === playing) return false;
    return (
      this.windowOpen(this.settleUntil) || this.seekInFlight === 'remote' || this.windowOpen(this.seekUntil)
    );
  }

  /** The origin of a play or pause event; an open window is used up by it. */
  private takeWindow(kind: 'play' | 'pause'): PlayerEvent['origin'] {
    const key = kind === 'play' ? 'playUntil' : 'pauseUntil';
    if (!this.windowOpen(this[key])) return 'user';
    this[key] = 0;
    return 'remote';
  }

  position(): number {
    const t = this.video.currentTime;
    return Number.isFinite(t) && t > 0 ? t : 0;
  }

  private listen(name: string, fn: () => void): void {
    this.video.addEventListener(name, fn);
    this.listeners.push([name, fn]);
  }

  private report(type: PlayerEvent['type'], name: string, origin: PlayerEvent['origin'], detail?: string) {
    const v = this.video;
    const event: PlayerEvent = {
      type,
      name,
      origin,
      t: this.position(),
      playing: !v.paused && !v.ended,
      duration: finite(v.duration),
    };
    if (detail !== undefined) event.detail = detail;
    this.lastStateT = event.t;
    this.emit(event);
  }
}

export interface DirectPlayerProps {
  link: string;
  onMessage: (event: PlayerEvent) => void;
  /** Filled with the handle while a link plays; emptied when it goes. */
  handleRef?: RefObject<PlayerHandle | null>;
}

export function DirectPlayer({ link, onMessage, handleRef }: DirectPlayerProps) {
  const videoRef = useRef<HTMLVideoElement>(null);
  const onMessageRef = useRef(onMessage);
  useEffect(() => {
    onMessageRef.current = onMessage;
  }, [onMessage]);

  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    const playback = new DirectPlayback(video, link, (e) => onMessageRef.current(e));
    if (handleRef) handleRef.current = playback;
    return () => {
      if (handleRef?.current === playback) handleRef.current = null;
      playback.destroy();
    };
  }, [link, handleRef]);

  return <video ref={videoRef} className="direct-player" controls playsInline preload="auto" />;
}
