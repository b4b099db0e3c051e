import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { createRef } from 'react';
import {
  DirectPlayback,
  DirectPlayer,
  FILE_FAILED,
  HLS_FAILED,
  HLS_UNSUPPORTED,
  type HlsInstance,
  type HlsModule,
} from './direct-player';
import type { PlayerCommand, PlayerEvent, PlayerHandle } from './types';

/** Just the element surface the player touches; events are fired by hand, as a browser would. */
class FakeVideo extends EventTarget {
  paused = true;
  ended = false;
  seeking = false;
  readyState = 4;
  duration = 120;
  currentTime = 0;
  src = '';
  loads = 0;
  playAnswer: () => Promise<void> = () => Promise.resolve();
  canPlayHls = '';
  play() {
    return this.playAnswer();
  }
  pause() {
    this.paused = true;
  }
  load() {
    this.loads++;
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
  canPlayType(type: string) {
    return type === 'application/vnd.apple.mpegurl' ? this.canPlayHls : 'probably';
  }
  fire(name: string) {
    this.dispatchEvent(new Event(name));
  }
}

function setup(link = 'http://127.0.0.1/clip.mp4', loadHls?: () => Promise<HlsModule>) {
  const video = new FakeVideo();
  const events: PlayerEvent[] = [];
  const player = new DirectPlayback(
    video as unknown as HTMLVideoElement,
    link,
    (e) => events.push(e),
    loadHls,
  );
  return { video, events, player, named: (n: string) => events.filter((e) => e.name === n) };
}

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => vi.useRealTimers());

type Step =
  | { send: PlayerCommand }
  | { wait: number }
  /** The element starts seeking to t (a command's effect or the viewer's drag). */
  | { seeking: number }
  /** The element lands at t. */
  | { seeked: number }
  /** The element plays or pauses (by itself, by a command or by the viewer) and says so. */
  | { fire: 'play' | 'pause' };

function run(steps: Step[]) {
  const s = setup();
  s.video.paused = false; // so pause commands act
  for (const step of steps) {
    if ('send' in step) {
      if (step.send.cmd === 'play') s.video.paused = true;
      s.player.send(step.send);
    } else if ('wait' in step) vi.advanceTimersByTime(step.wait);
    else if ('seeking' in step) {
      s.video.currentTime = step.seeking;
      s.video.seeking = true;
      s.video.fire('seeking');
    } else if ('seeked' in step) {
      s.video.currentTime = step.seeked;
      s.video.seeking = false;
      s.video.fire('seeked');
    } else {
      s.video.paused = step.fire === 'pause';
      s.video.fire(step.fire);
    }
  }
  return s.events.filter((e) => e.type === 'event').map((e) => `${e.name}:${e.origin}`);
}

describe('DirectPlayback attribution', () => {
  const seek50: Step = { send: { cmd: 'seek', t: 50 } };
  /** The room's pause applied and landed. */
  const pausedAt: Step[] = [{ send: { cmd: 'applystate', t: 0, playing: false } }, { fire: 'pause' }];
  const cases: [string, Step[], string[]][] = [
    [
      'play inside its window',
      [{ send: { cmd: 'play' } }, { wait: 5900 }, { fire: 'play' }],
      ['play:remote'],
    ],
    ['play after its window', [{ send: { cmd: 'play' } }, { wait: 6100 }, { fire: 'play' }], ['play:user']],
    ['play with no command', [{ fire: 'play' }], ['play:user']],
    [
      'a window is used up by its event',
      [{ send: { cmd: 'play' } }, { fire: 'play' }, { fire: 'play' }],
      ['play:remote', 'play:user'],
    ],
    [
      'pause inside its window',
      [{ send: { cmd: 'pause' } }, { wait: 5000 }, { fire: 'pause' }],
      ['pause:remote'],
    ],
    [
      'pause after its window',
      [{ send: { cmd: 'pause' } }, { wait: 7000 }, { fire: 'pause' }],
      ['pause:user'],
    ],
    ['a pause window says nothing of play', [{ send: { cmd: 'pause' } }, { fire: 'play' }], ['play:user']],
    ['commanded seek landing at once', [seek50, { seeking: 50 }, { seeked: 50 }], ['seeked:remote']],
    [
      'commanded seek that buffers for 7 s is still the command',
      [seek50, { seeking: 50 }, { wait: 7000 }, { seeked: 50 }],
      ['seeked:remote'],
    ],
    [
      'the viewer drags elsewhere while a commanded seek buffers',
      [seek50, { seeking: 50 }, { wait: 2000 }, { seeking: 90 }, { wait: 6000 }, { seeked: 90 }],
      ['seeked:user'],
    ],
    [
      'the commanded seek lands, then the viewer seeks',
      [seek50, { seeking: 50 }, { seeked: 50 }, { seeking: 52 }, { seeked: 52 }],
      ['seeked:remote', 'seeked:user'],
    ],
    ['a viewer seek with no command', [{ seeking: 30 }, { seeked: 30 }], ['seeked:user']],
    [
      'a seek that starts only after the window',
      [seek50, { wait: 6500 }, { seeking: 50 }, { seeked: 50 }],
      ['seeked:user'],
    ],
    [
      'seeked with no seeking, inside the window and near',
      [seek50, { wait: 1000 }, { seeked: 55 }],
      ['seeked:remote'],
    ],
    ['seeked with no seeking, far from the command', [seek50, { seeked: 70 }], ['seeked:user']],
    [
      'one seek said twice by the element',
      [seek50, { seeking: 50 }, { seeking: 50 }, { seeked: 50 }],
      ['seeked:remote'],
    ],
    // WebKitGTK: the element plays again by itself some 150 ms after an applied pause landed.
    [
      "a play just after an applied pause landed is the engine's",
      [...pausedAt, { wait: 150 }, { fire: 'play' }],
      ['pause:remote', 'play:auto'],
    ],
    [
      "a play once the applied pause settled is the viewer's",
      [...pausedAt, { wait: 1100 }, { fire: 'play' }],
      ['pause:remote', 'play:user'],
    ],
    [
      'paused, then a commanded seek lands, then a stray play',
      [...pausedAt, { wait: 2000 }, seek50, { seeking: 50 }, { seeked: 50 }, { wait: 300 }, { fire: 'play' }],
      ['pause:remote', 'seeked:remote', 'play:auto'],
    ],
    [
      'a stray play while the commanded seek buffers',
      [...pausedAt, { wait: 2000 }, seek50, { seeking: 50 }, { wait: 3000 }, { fire: 'play' }],
      ['pause:remote', 'play:auto'],
    ],
    [
      "a play during the viewer's own seek is the viewer's",
      [...pausedAt, { wait: 2000 }, { seeking: 30 }, { fire: 'play' }],
      ['pause:remote', 'play:user'],
    ],
    [
      "a pause just after an applied play landed is the engine's",
      [{ send: { cmd: 'play' } }, { fire: 'play' }, { wait: 200 }, { fire: 'pause' }],
      ['play:remote', 'pause:auto'],
    ],
  ];
  it.each(cases)('%s', (_name, steps, want) => {
    expect(run(steps)).toEqual(want);
  });

  it("an element that plays by itself after an applied pause is paused again, told as nobody's act", () => {
    const s = setup();
    s.video.paused = false;
    s.player.send({ cmd: 'applystate', t: 0, playing: false });
    s.video.fire('pause');
    vi.advanceTimersByTime(150);
    s.video.paused = false;
    s.video.fire('play');
    expect(s.video.paused).toBe(true);
    s.video.fire('pause');
    const told = s.events.map((e) => `${e.name}:${e.origin}:${e.playing}`);
    expect(told).toEqual(['pause:remote:false', 'play:auto:true', 'pause:remote:false']);
  });

  it('a pause after the end is not reported', () => {
    const s = setup();
    s.video.ended = true;
    s.video.fire('pause');
    s.video.fire('ended');
    expect(s.events.map((e) => e.name)).toEqual(['ended']);
  });
});

describe('DirectPlayback commands', () => {
  it('play refused without a gesture asks for unlock and closes its window', async () => {
    const s = setup();
    s.video.playAnswer = () => Promise.reject(new DOMException('no gesture', 'NotAllowedError'));
    s.player.send({ cmd: 'play' });
    await vi.advanceTimersByTimeAsync(0);
    expect(s.named('unlock_required')).toHaveLength(1);
    s.video.fire('play'); // the viewer clicks the element
    expect(s.named('play')[0].origin).toBe('user');
  });

  it('play refused for another reason asks for nothing', async () => {
    const s = setup();
    s.video.playAnswer = () => Promise.reject(new DOMException('gone', 'AbortError'));
    s.player.send({ cmd: 'play' });
    await vi.advanceTimersByTimeAsync(0);
    expect(s.events).toEqual([]);
  });

  it('play and pause act only when the state differs', () => {
    const s = setup();
    const play = vi.spyOn(s.video, 'play');
    const pause = vi.spyOn(s.video, 'pause');
    s.player.send({ cmd: 'pause' });
    expect(pause).not.toHaveBeenCalled();
    s.video.paused = false;
    s.player.send({ cmd: 'play' });
    expect(play).not.toHaveBeenCalled();
    s.player.send({ cmd: 'pause' });
    expect(pause).toHaveBeenCalledTimes(1);
  });

  it.each([
    [10, 10.5, true, 10, 1],
    [10, 12, true, 12, 1],
    [10, 9.3, false, 10, 0],
    [10, 5, false, 5, 0],
  ])('applystate from %s to %s playing=%s lands at %s (plays %s times)', (from, t, playing, at, plays) => {
    const s = setup();
    const play = vi.spyOn(s.video, 'play');
    s.video.currentTime = from;
    s.player.send({ cmd: 'applystate', t, playing });
    expect(s.video.currentTime).toBe(at);
    expect(play).toHaveBeenCalledTimes(plays);
  });

  it('rate sets the play rate; a rate outside 0.5 to 2 is refused', () => {
    const s = setup();
    const video = s.video as FakeVideo & { playbackRate: number };
    video.playbackRate = 1;
    for (const [rate, want] of [
      [1.08, 1.08],
      [0.5, 0.5],
      [2, 2],
      [0, 2],
      [-1, 2],
      [0.49, 2],
      [2.01, 2],
      [Number.NaN, 2],
      [Number.POSITIVE_INFINITY, 2],
      [0.93, 0.93],
    ]) {
      s.player.send({ cmd: 'rate', rate });
      expect(video.playbackRate, `after rate ${rate}`).toBe(want);
    }
    expect(s.events).toEqual([]);
  });

  it('a negative seek goes to 0', () => {
    const s = setup();
    s.video.currentTime = 30;
    s.player.send({ cmd: 'seek', t: -4 });
    expect(s.video.currentTime).toBe(0);
  });
});

describe('DirectPlayback reports', () => {
  it('bridge_ready once per link, with the position, play state and duration', () => {
    const s = setup();
    s.video.currentTime = 3;
    s.video.duration = NaN;
    s.video.fire('loadedmetadata');
    s.video.fire('loadedmetadata');
    expect(s.events).toEqual([
      { type: 'event', name: 'bridge_ready', origin: 'auto', t: 3, playing: false, duration: 0 },
    ]);
  });

  it('time updates become state reports at most every 400 ms, none while seeking or starved', () => {
    const s = setup();
    s.video.paused = false;
    const tick = (ms: number) => {
      vi.advanceTimersByTime(ms);
      s.video.fire('timeupdate');
    };
    tick(0);
    tick(250);
    tick(200); // 450 ms after the first
    s.video.seeking = true;
    tick(500);
    s.video.seeking = false;
    s.video.readyState = 2;
    tick(500);
    s.video.readyState = 4;
    tick(500);
    expect(s.named('state').map((e) => [e.type, e.playing])).toEqual([
      ['state', true],
      ['state', true],
      ['state', true],
    ]);
  });

  it('reports a position that moves even when the element never says it has data ahead', () => {
    // WebKitGTK can hold readyState at HAVE_CURRENT_DATA for a whole playback while the picture runs on.
    const s = setup();
    s.video.paused = false;
    s.video.readyState = 2;
    for (let i = 0; i < 8; i++) {
      vi.advanceTimersByTime(250);
      s.video.currentTime += 0.25;
      s.video.fire('timeupdate');
    }
    const moved = s.named('state').map((e) => e.t);
    expect(moved).toEqual([0.25, 0.75, 1.25, 1.75]);
    // Stuck there (starved): its last position once, then nothing more.
    for (let i = 0; i < 3; i++) {
      vi.advanceTimersByTime(500);
      s.video.fire('timeupdate');
    }
    expect(s.named('state').map((e) => e.t)).toEqual([...moved, 2]);
  });

  it('duration change is reported at once; ended is playing=false; a broken file is a provider error', () => {
    const s = setup();
    s.video.fire('durationchange');
    s.video.ended = true;
    s.video.paused = false;
    s.video.fire('ended');
    s.video.fire('error');
    expect(s.events.map((e) => [e.name, e.playing, e.detail])).toEqual([
      ['state', false, undefined],
      ['ended', false, undefined],
      ['provider_error', false, FILE_FAILED],
    ]);
  });
});

describe('DirectPlayback loading', () => {
  const hlsLink = 'http://127.0.0.1/live/index.m3u8?x=1';
  function fakeHls(supported = true) {
    const instances: (HlsInstance & { errors?: (e: string, d: { fatal?: boolean }) => void })[] = [];
    class Hls {
      static isSupported = () => supported;
      static Events = { ERROR: 'hlsError' };
      loadSource = vi.fn();
      attachMedia = vi.fn();
      destroy = vi.fn();
      errors?: (e: string, d: { fatal?: boolean }) => void;
      on(name: string, fn: (e: string, d: { fatal?: boolean }) => void) {
        if (name === 'hlsError') this.errors = fn;
      }
      constructor() {
        instances.push(this);
      }
    }
    const load = vi.fn(async () => ({ default: Hls }) as unknown as HlsModule);
    return { load, instances };
  }

  it('a plain file is set as the source and never loads the library', () => {
    const { load } = fakeHls();
    const s = setup('http://127.0.0.1/a.webm', load);
    expect(s.video.src).toBe('http://127.0.0.1/a.webm');
    expect(load).not.toHaveBeenCalled();
  });

  it('HLS the element plays itself never loads the library', () => {
    const { load } = fakeHls();
    const video = new FakeVideo();
    video.canPlayHls = 'maybe';
    new DirectPlayback(video as unknown as HTMLVideoElement, hlsLink, () => {}, load);
    expect(video.src).toBe(hlsLink);
    expect(load).not.toHaveBeenCalled();
  });

  it('HLS the element cannot play goes through the library; a fatal error is reported once torn down no more', async () => {
    const { load, instances } = fakeHls();
    const s = setup(hlsLink, load);
    await vi.advanceTimersByTimeAsync(0);
    expect(load).toHaveBeenCalledTimes(1);
    const hls = instances[0];
    expect(hls.loadSource).toHaveBeenCalledWith(hlsLink);
    expect(hls.attachMedia).toHaveBeenCalledWith(s.video);
    expect(s.video.src).toBe('');
    (hls as { errors?: (e: string, d: { fatal?: boolean }) => void }).errors!('hlsError', { fatal: false });
    (hls as { errors?: (e: string, d: { fatal?: boolean }) => void }).errors!('hlsError', { fatal: true });
    expect(s.events.map((e) => e.detail)).toEqual([HLS_FAILED]);
    s.player.destroy();
    expect(hls.destroy).toHaveBeenCalled();
  });

  it('a library without support says so', async () => {
    const { load, instances } = fakeHls(false);
    const s = setup(hlsLink, load);
    await vi.advanceTimersByTimeAsync(0);
    expect(instances).toHaveLength(0);
    expect(s.events.map((e) => [e.name, e.detail])).toEqual([['provider_error', HLS_UNSUPPORTED]]);
  });

  it('a player torn down while the library loads stops there', async () => {
    const { load, instances } = fakeHls();
    const s = setup(hlsLink, load);
    s.player.destroy();
    await vi.advanceTimersByTimeAsync(0);
    expect(instances).toHaveLength(0);
    expect(s.events).toEqual([]);
  });
});

describe('DirectPlayback tear-down', () => {
  it('empties the element and hears nothing more', () => {
    const s = setup();
    s.player.destroy();
    expect(s.video.src).toBe('');
    expect(s.video.loads).toBe(1);
    for (const name of ['loadedmetadata', 'play', 'pause', 'seeked', 'ended', 'error', 'durationchange']) {
      s.video.fire(name);
    }
    expect(s.events).toEqual([]);
  });
});

describe('DirectPlayer', () => {
  beforeEach(() => {
    // jsdom has no media playback; the element's own reload is all the player asks of it here.
    vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
  });

  it('renders an inline video with the browser controls, hands out its handle and a new one per link', () => {
    const handle = createRef<PlayerHandle | null>() as { current: PlayerHandle | null };
    const onMessage = vi.fn();
    const { container, rerender, unmount } = render(
      <DirectPlayer link="http://127.0.0.1/a.mp4" onMessage={onMessage} handleRef={handle} />,
    );
    const video = container.querySelector('video')!;
    expect(video.controls).toBe(true);
    expect(video.playsInline).toBe(true);
    expect(video.preload).toBe('auto');
    expect(video.getAttribute('src')).toBe('http://127.0.0.1/a.mp4');
    const first = handle.current;
    expect(first).toBeInstanceOf(DirectPlayback);

    rerender(<DirectPlayer link="http://127.0.0.1/b.webm" onMessage={onMessage} handleRef={handle} />);
    expect(video.getAttribute('src')).toBe('http://127.0.0.1/b.webm');
    expect(handle.current).not.toBe(first);

    act(() => video.dispatchEvent(new Event('loadedmetadata')));
    expect(onMessage).toHaveBeenCalledWith(expect.objectContaining({ name: 'bridge_ready' }));
    unmount();
    expect(handle.current).toBeNull();
  });
});
