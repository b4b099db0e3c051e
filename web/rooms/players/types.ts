// What the player host and the players say to each other. Both players (the framed official page and
// the page's own video element) offer this one face.

export type PlayerCommand =
  | { cmd: 'play' }
  | { cmd: 'pause' }
  | { cmd: 'seek'; t: number }
  | { cmd: 'applystate'; t: number; playing: boolean }
  /** Play a little faster or slower; only players offering `position` take it. */
  | { cmd: 'rate'; rate: number };

export type PlayerEventName =
  | 'bridge_ready'
  | 'play'
  | 'pause'
  | 'seeked'
  | 'ended'
  | 'unlock_required'
  | 'provider_error'
  | 'bridge_error'
  | 'state';

export interface PlayerEvent {
  type: 'state' | 'event';
  name: string;
  /** Caused by the viewer, by a command, or neither. */
  origin: 'user' | 'remote' | 'auto';
  /** Seconds, ≥ 0. */
  t: number;
  playing: boolean;
  /** Seconds; 0 while the player cannot tell. */
  duration: number;
  detail?: string;
}

export interface PlayerHandle {
  send(command: PlayerCommand): void;
  /** Seconds, read at the moment of asking; offered by the page's own video element alone. */
  position?(): number;
}

export type EmbedProvider = 'vk' | 'rutube' | 'youtube';

export interface EmbedTarget {
  provider: EmbedProvider;
  src: string;
}
