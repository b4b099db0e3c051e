// The shape of the room state: its fields, and the pieces the store is assembled from. Each concern
// (chat, playback, playlist, participants …) is a slice: its fields, its operations, the frames it
// handles and the work it does when a room is entered, the channel comes back or the room is left.
import type { User } from '../core/session/user';
import type { Generation } from '../kit/generation';
import type { RoomApi } from './api';
import type { FrameOf, ServerFrameType } from './channel/frames';
import type { ChannelStatus, RoomChannel } from './channel/room-channel';
import type { ServerClock } from './clock';
import type { Timers } from './timers';
import type { RoomMessage } from './chat/records';
import type { Participant } from './people/records';
import type { CurrentFilm, QueueItem } from './playlist/records';
import type { PlaybackState } from './sync/records';
import type { Permissions, Room } from './types';

export interface RoomFields {
  room: Room | null;
  participants: Participant[];
  messages: RoomMessage[];
  playback: PlaybackState | null;
  queue: QueueItem[];
  film: CurrentFilm | null;
  blocked: ReadonlySet<string>;
  typing: Readonly<Record<string, string>>;
  /** Rights the host has switched and the service has not yet answered for, by user id. */
  pendingRights: Readonly<Record<string, Permissions>>;
  status: ChannelStatus;
  error: string | null;
  joining: boolean;
}

/** The calls the room state makes (the list, creation and the leave flow's calls are made elsewhere). */
export type RoomApiLike = Pick<
  typeof RoomApi,
  | 'get'
  | 'join'
  | 'participants'
  | 'leave'
  | 'messages'
  | 'send'
  | 'reportMessage'
  | 'playback'
  | 'updatePlayback'
  | 'setPermissions'
  | 'transferOwner'
  | 'setClosed'
  | 'setDescription'
  | 'banUser'
  | 'muteVoice'
  | 'queue'
  | 'enqueue'
  | 'queueRemove'
  | 'queueReorder'
  | 'currentFilm'
  | 'setCurrentFilm'
  | 'blocks'
  | 'block'
>;

export interface RoomSession {
  user(): User | null;
  token(): string | null;
}

/** What the store is built from; the app passes the real ones, a test its own. */
export interface RoomDeps {
  api: RoomApiLike;
  channel: RoomChannel;
  clock: ServerClock;
  timers: Timers;
  session: RoomSession;
}

/** One entry into a room. Work started for it checks `current()` before it touches the state. */
export interface JoinScope {
  readonly code: string;
  readonly g: number;
  current(): boolean;
  /** Runs `fn` only while this join is still the one in force. */
  ifCurrent(fn: () => void): void;
}

/** Fields that both answers and announcements write; a later request or announcement wins. */
export type OrderedField = 'participants' | 'room' | 'queue' | 'film';

export interface SliceContext<S extends RoomFields = RoomFields> {
  get(): S;
  set(patch: Partial<RoomFields>): void;
  api: RoomApiLike;
  channel: RoomChannel;
  clock: ServerClock;
  timers: Timers;
  gen: Generation;
  me(): User | null;
  /** The join in force while a room is held, else null. */
  held(): JoinScope | null;
  /** Takes a number before asking the service for an ordered field. */
  ticket(field: OrderedField): number;
  /** Writes an answer unless the join moved on or something newer was written meanwhile. */
  accept<K extends OrderedField>(scope: JoinScope, field: K, ticket: number, value: RoomFields[K]): boolean;
  /**
   * Fetches an ordered field again and writes the answer as `accept` does. A failure may tell that
   * the user is out of the room, unless `quiet` (on entering, where failures are ignored).
   */
  refetch<K extends OrderedField>(
    scope: JoinScope,
    field: K,
    fetch: (code: string) => Promise<RoomFields[K]>,
    quiet?: boolean,
  ): void;
  /** Writes what the channel announced; every answer asked for earlier then counts as stale. */
  announce<K extends OrderedField>(field: K, value: RoomFields[K]): void;
  /**
   * Looks at a failed room call. When it shows that the user is no longer in the room (or the room is
   * gone), the room is left and the sentence saying so returned; otherwise null.
   */
  outOfRoom(scope: JoinScope, error: unknown): Promise<string | null>;
}

export type FrameHandlers = {
  [T in ServerFrameType]?: (frame: FrameOf<T>, scope: JoinScope) => void;
};

export interface RoomSlice<Ops extends object> {
  /** The slice's fields as they are outside a room. */
  initial: Partial<RoomFields>;
  ops: Ops;
  frames?: FrameHandlers;
  /** Entering a room, in slice order; a returned promise is waited for before the next slice. */
  enter?(scope: JoinScope): Promise<void> | void;
  /** The channel is up (again): fetch what it may have announced while it was down. */
  connected?(scope: JoinScope): void;
  status?(status: ChannelStatus, scope: JoinScope): void;
  /** The room is being left: stop the slice's timers. */
  leave?(): void;
}
