import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceOrigin } from '../../core/config';
import { fakeShell } from '../../core/test-support/fake-shell';
import { serverClock } from '../clock';
import { RoomStore } from '../room-store';
import { NO_VIDEO } from './host-room';
import { state } from '../testing/room-harness';
import type { Room } from '../types';
import { PlayerHost } from './player-host';
import { forgetVideoDrawing } from '../players/video-drawing';

const initial = RoomStore.getState();
const room = { room_code: 'ROOM01', owner_id: 'host', video_url: null } as unknown as Room;
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe('the player area waits for the video drawing', () => {
  const shell = fakeShell();
  beforeEach(() => {
    forgetVideoDrawing();
    RoomStore.setState({ room, messages: [] });
  });
  afterEach(() => {
    shell.uninstall();
    RoomStore.setState(initial, true);
  });

  it('mounts only once the shell has answered, and asks once per page', async () => {
    shell.install();
    let answer = () => {};
    shell.answers.prepare_video_drawing = () => new Promise<null>((r) => (answer = () => r(null)));
    const first = render(<PlayerHost />);
    await settle();
    expect(screen.queryByText(NO_VIDEO)).toBeNull();
    answer();
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    first.unmount();

    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(shell.commands().filter((c) => c === 'prepare_video_drawing')).toHaveLength(1);
  });

  it('still shows the player when the shell refuses, and says why in the log', async () => {
    shell.install(); // no answer: refused as an unknown command
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(warn).toHaveBeenCalledWith('video drawing', expect.any(Error));
    warn.mockRestore();
  });

  it('asks nothing in a browser', async () => {
    shell.uninstall();
    const before = shell.calls.length;
    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(shell.calls.length).toBe(before);
  });
});

describe('the fine trim in the real player area', () => {
  const T0 = Date.UTC(2026, 11, 14, 18, 0, 0);
  const roomWith = (link: string, type: string) =>
    ({
      ...room,
      current_media: { id: 'm1', source_type: type, source_value: link, title: null, thumbnail_url: null },
    }) as unknown as Room;
  // The room plays from 30 s at T0.
  const playing = state(1, 0, { is_playing: true, anchor_position_ms: 30_000, anchor_updated_at_ms: T0 });

  beforeEach(() => {
    vi.useFakeTimers({ now: T0 });
    // The service's clock agrees with this computer's (the page's clock read its time before the fake one).
    vi.spyOn(serverClock, 'serverNow').mockImplementation(() => Date.now());
    forgetVideoDrawing();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    RoomStore.setState(initial, true);
  });

  /** Lets the element's clock run for `ms`, with the time updates a playing element fires. */
  async function play(video: HTMLVideoElement, ms: number) {
    for (let t = 0; t < ms; t += 250) {
      await act(async () => {
        await vi.advanceTimersByTimeAsync(250);
      });
      video.dispatchEvent(new Event('timeupdate'));
    }
  }

  it("trims the page's own video 0.2 s behind the room back into step with its play rate", async () => {
    RoomStore.setState({
      room: roomWith('http://127.0.0.1/clip.mp4', 'direct_url'),
      playback: playing,
      messages: [],
    });
    render(<PlayerHost />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const video = document.querySelector('video')!;
    // The element as a playing browser's: a clock that runs at its play rate.
    let base = 29.8;
    let since = Date.now();
    let rate = 1;
    const position = () => base + ((Date.now() - since) / 1000) * rate;
    const rates: number[] = [];
    Object.defineProperties(video, {
      currentTime: {
        get: position,
        set: (t: number) => ((base = t), (since = Date.now())),
        configurable: true,
      },
      playbackRate: {
        get: () => rate,
        set: (r: number) => {
          base = position();
          since = Date.now();
          rate = r;
          rates.push(r);
        },
        configurable: true,
      },
      paused: { get: () => false, configurable: true },
      readyState: { get: () => 4, configurable: true },
      duration: { get: () => 120, configurable: true },
    });
    video.dispatchEvent(new Event('loadedmetadata'));
    await play(video, 8000);

    expect(rates.length).toBeGreaterThan(0);
    expect(rates[0]).toBeGreaterThan(1);
    expect(rates.at(-1)).toBe(1);
    const room = 30 + (Date.now() - T0) / 1000;
    expect(Math.abs(position() - room)).toBeLessThanOrEqual(0.015 + 1e-9);
  });

  it('never sends a rate into the framed official player', async () => {
    const link = 'https://www.youtube.com/embed/abc?playsinline=1&rel=0';
    RoomStore.setState({ room: roomWith(link, 'youtube_video'), playback: playing, messages: [] });
    render(<PlayerHost />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const frame = document.querySelector('iframe')!;
    const posted: unknown[] = [];
    vi.spyOn(frame.contentWindow!, 'postMessage').mockImplementation((m: unknown) => void posted.push(m));
    const report = (e: object) =>
      window.dispatchEvent(
        new MessageEvent('message', {
          data: { __zeyoEmbed: e },
          origin: serviceOrigin(),
          source: frame.contentWindow,
        }),
      );
    report({ type: 'event', event: 'bridge_ready', t: 29.5, playing: true, duration: 120 });
    for (let i = 0; i < 30; i++) {
      await act(async () => {
        await vi.advanceTimersByTimeAsync(250);
      });
      report({
        type: 'state',
        event: 'state',
        t: 29.5 + (Date.now() - T0) / 1000,
        playing: true,
        duration: 120,
      });
    }
    const cmds = posted.map((m) => (m as { __zeyoCmd: { cmd: string } }).__zeyoCmd.cmd);
    expect(cmds[0]).toBe('applystate');
    expect(cmds).not.toContain('rate');
  });
});
