// The one live connection to the room the user is in: opens, says HELLO, keeps the clock probes
// going, reconnects with back-off, and hands every frame it could read to its listeners, typed.
import { wsBase } from '../../core/config';
import { createLiveSocket, type LiveSocket, type LiveStatus, type SocketLike } from '../../kit/live-socket';
import {
  decodeServerFrame,
  encodeClientFrame,
  parseFrame,
  type ClientFrame,
  type ServerFrame,
} from './frames';

export type { SocketLike };
export type ChannelStatus = LiveStatus;
/** Why the service closed the socket for good: the user is no longer in the room, or it is gone. */
export type Refusal = 'not_member' | 'no_room';

export const PROTOCOL_VERSION = 2;
export const PROBE_INTERVAL_MS = 5000;
export const EXTRA_PROBES_MS = [300, 700];
export const HANDSHAKE_TIMEOUT_MS = 10_000;
// The service's own close codes: reconnecting after these would only be refused again.
const REFUSALS: Record<number, Refusal> = { 4403: 'not_member', 4404: 'no_room' };

export const reconnectDelay = (n: number): number => Math.min(1000 * 2 ** Math.min(n, 5), 15_000);

export function roomSocketUrl(roomCode: string, token: string): string {
  return `${wsBase()}ws?room_code=${encodeURIComponent(roomCode)}&token=${encodeURIComponent(token)}`;
}

function decodeRoomFrame(text: string): ServerFrame | null {
  const raw = parseFrame(text);
  if (!raw) return null;
  const decoded = decodeServerFrame(raw);
  if ('dropped' in decoded) {
    console.warn(`room frame dropped (${decoded.dropped})`, raw.type);
    return null;
  }
  return decoded.frame;
}

export class RoomChannel {
  private roomCode: string | null = null;
  private token: string | null = null;
  private appActive = true;
  private readonly live: LiveSocket<ServerFrame, ClientFrame, Refusal>;

  constructor(
    makeSocket: (url: string) => SocketLike = (url) => new WebSocket(url) as SocketLike,
    urlFor: (roomCode: string, token: string) => string = roomSocketUrl,
  ) {
    this.live = createLiveSocket<ServerFrame, ClientFrame, Refusal>({
      url: () => (this.roomCode && this.token ? urlFor(this.roomCode, this.token) : null),
      makeSocket,
      decode: decodeRoomFrame,
      encode: encodeClientFrame,
      reconnectDelay,
      refusals: REFUSALS,
      handshake: {
        timeoutMs: HANDSHAKE_TIMEOUT_MS,
        isAck: (frame) => frame.type === 'HELLO_ACK',
        onTimeout: () => console.warn('HELLO_ACK timeout'),
      },
      onOpen: (timers) => {
        this.send({ type: 'HELLO', payload: { protocol_version: PROTOCOL_VERSION } });
        this.probe();
        timers.every(PROBE_INTERVAL_MS, () => this.probe());
      },
      onConnected: (timers) => {
        for (const ms of EXTRA_PROBES_MS) timers.after(ms, () => this.probe());
      },
    });
  }

  get status(): ChannelStatus {
    return this.live.status;
  }

  connect(roomCode: string, token: string): void {
    this.roomCode = roomCode;
    this.token = token;
    this.live.start();
  }

  disconnect(notify = true): void {
    this.live.stop(notify);
  }

  reconnectNow(): void {
    this.live.reconnectNow();
  }

  setAppActive(active: boolean): void {
    if (active === this.appActive) return;
    this.appActive = active;
    if (this.live.status === 'connected') this.probe();
  }

  send(frame: ClientFrame): void {
    this.live.send(frame);
  }

  sendTyping(displayName: string): void {
    this.send({ type: 'TYPING', payload: { display_name: displayName } });
  }

  onMessage(listener: (frame: ServerFrame) => void): () => void {
    return this.live.onFrame(listener);
  }

  onStatus(listener: (s: ChannelStatus) => void): () => void {
    return this.live.onStatus(listener);
  }

  /** Told when the service closes the socket for good; the channel has stopped reconnecting by then. */
  onRefused(listener: (why: Refusal) => void): () => void {
    return this.live.onRefused(listener);
  }

  private probe(): void {
    this.send({ type: 'TIME_SYNC', payload: { client_sent_ms: Date.now(), watch_active: this.appActive } });
  }
}

/** The application's one room channel. */
export const roomChannel = new RoomChannel();
