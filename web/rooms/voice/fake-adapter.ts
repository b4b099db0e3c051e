// A voice adapter driven by hand: tests resolve connections, fire the library's events and make
// device calls fail.
import { vi } from 'vitest';
import type { ConnectOptions, RemoteAudio, VoiceAdapter, VoiceConnection, VoiceEvents } from './adapter';

export interface FakeConnection extends VoiceConnection {
  options: ConnectOptions;
  events: VoiceEvents;
  closed: boolean;
  canPlay: boolean;
  /** Settles the pending `connect`. */
  finish(error?: Error): void;
}

export function fakeAdapter() {
  const made: FakeConnection[] = [];
  const adapter: VoiceAdapter = {
    create(options, events) {
      let settle: { resolve(): void; reject(e: Error): void } | null = null;
      const c: FakeConnection = {
        options,
        events,
        closed: false,
        canPlay: true,
        finish: (error) => (error ? settle?.reject(error) : settle?.resolve()),
        connect: vi.fn(() => new Promise<void>((resolve, reject) => (settle = { resolve, reject }))),
        canPlaybackAudio: () => c.canPlay,
        setMicrophone: vi.fn(async () => {}),
        restartMicrophone: vi.fn(async () => {}),
        switchDevice: vi.fn(async () => {}),
        setVolume: vi.fn(),
        startAudio: vi.fn(async () => {}),
        close: vi.fn(() => {
          c.closed = true;
        }),
      };
      made.push(c);
      return c;
    },
  };
  return { adapter, made, last: () => made[made.length - 1] };
}

export function remoteAudio(trackId: unknown, identity: unknown, kind: unknown = 'audio') {
  const el = document.createElement('audio');
  const track = {
    trackId,
    identity,
    kind,
    setVolume: vi.fn((v: number) => {
      el.volume = v;
    }),
    attach: vi.fn(() => el),
    detach: vi.fn(),
  } satisfies RemoteAudio;
  return { track, el };
}
