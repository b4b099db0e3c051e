// What voice needs of the real-time voice library, and nothing more. The real adapter loads the
// library on demand; tests drive a fake one by hand.
import type { CaptureOptions } from './voice-settings';

/** The web view cannot do real-time audio at all: trying again here cannot help. */
export class VoiceUnsupportedError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'VoiceUnsupportedError';
  }
}

/** A remote participant's audio track as the library hands it over. Identities and ids come from
 * the voice server: the store checks them before using them. */
export interface RemoteAudio {
  trackId: unknown;
  identity: unknown;
  kind: unknown;
  setVolume(v: number): void;
  /** A new media element playing the track. */
  attach(): HTMLMediaElement;
  /** Detaches the track from every element it was attached to. */
  detach(): void;
}

export interface VoiceEvents {
  trackSubscribed(track: RemoteAudio): void;
  trackUnsubscribed(track: RemoteAudio): void;
  activeSpeakers(identities: readonly unknown[]): void;
  /** Whether the page may play audio now. */
  audioPlaybackChanged(canPlay: boolean): void;
  disconnected(): void;
  /** The local microphone track was muted or unmuted (by us, or by the server for the host). */
  localMicMuted(muted: boolean): void;
}

export interface ConnectOptions {
  capture: CaptureOptions;
  /** The speakers to play through; none for the system's default. */
  outputId?: string;
}

export interface VoiceConnection {
  connect(url: string, token: string): Promise<void>;
  canPlaybackAudio(): boolean;
  setMicrophone(on: boolean, capture: CaptureOptions): Promise<void>;
  /** Restarts the first local audio track with new capture options. */
  restartMicrophone(capture: CaptureOptions): Promise<void>;
  switchDevice(kind: 'audioinput' | 'audiooutput', deviceId: string): Promise<void>;
  setVolume(identity: string, volume: number): void;
  startAudio(): Promise<void>;
  close(): void;
}

export interface VoiceAdapter {
  create(options: ConnectOptions, events: VoiceEvents): VoiceConnection;
}
