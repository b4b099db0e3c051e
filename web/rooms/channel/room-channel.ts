// The one live connection to the room the user is in: opens, says HELLO, keeps the clock probes
// going, reconnects with back-off, and hands every frame it could read to its listeners, typed.
import { wsBase } from '../../core/config';
import { createListeners } from '../../kit/listeners';
import {
  decodeServerFrame,
  encodeClientFrame,
  parseFrame,
  type ClientFrame,
  type ServerFrame,
} from './frames';

export type ChannelStatus = 'disconnected' | 'connecting' | 'connected';
/** Why the service closed the socket for good: the user is no longer in the room, or it is gone. */
export type Refusal = 'not_member' | 'no_room';

/** What the channel needs of a socket (the browser's WebSocket has it). */
export interface SocketLike {
  readonly readyState: number;
  onopen: ((ev: unknown) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  send(text: string): void;
  close(code?: number): void;
}

const OPEN = 1;
export const PROTOCOL_VERSION = 2;
export const PROBE_INTERVAL_MS = 5000;
export const EXTRA_PROBES_MS = [300, 700];
export const HANDSHAKE_TIMEOUT_MS = 10_000;
const CLOSE_REQUESTED = 1000;
// The service's own close codes: reconnecting after these would only be refused again.
const REFUSALS: Record<number, Refusal> = { 4403: 'not_member', 4404: 'no_room' };

const closeCode = (ev: unknown): number | null =>
  ev && typeof ev === 'object' && typeof (ev as { code?: unknown }).code === 'number'
    ? (ev as { code: number }).code
    : null;

export const reconnectDelay = (n: number): number => Math.min(1000 * 2 ** Math.min(n, 5), 15_000);

export function roomSocketUrl(roomCode: string, token: string): string {
  return `${wsBase()}ws?room_code=${encodeURIComponent(roomCode)}&token=${encodeURIComponent(token)}`;
}

type Timer = ReturnType<typeof setTimeout>;

export class RoomChannel {
  private ws: SocketLike | null = null;
  private roomCode: string | null = null;
  private token: string | null = null;
  private intentional = false;
  private reconnectAttempt = 0;
  private timers: { interval: Timer[]; once: Timer[] } = { interval: [], once: [] };
  private reconnectTimer: Timer | null = null;
  private handshakeTimer: Timer | null = null;
  private readonly listeners = createListeners<[ServerFrame]>();
  private readonly statusListeners = createListeners<[ChannelStatus]>();
  private readonly refusalListeners = createListeners<[Refusal]>();
  private appActive = true;
  /** The socket whose frame is being handed on, while that happens. */
  private delivering: SocketLike | null = null;
  private _status: ChannelStatus = 'disconnected';

  constructor(
    private readonly makeSocket: (url: string) => SocketLike = (url) => new WebSocket(url) as SocketLike,
    private readonly urlFor: (roomCode: string, token: string) => string = roomSocketUrl,
  ) {}

  get status(): ChannelStatus {
    return this._status;
  }

  connect(roomCode: string, token: string): void {
    this.disconnect(false);
    this.roomCode = roomCode;
    this.token = token;
    this.intentional = false;
    this.reconnectAttempt = 0;
    this.open();
  }

  disconnect(notify = true): void {
    this.intentional = true;
    this.clearConnectionTimers();
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    const ws = this.ws;
    this.ws = null;
    if (ws) {
      ws.onclose = ws.onerror = ws.onmessage = ws.onopen = null;
      ws.close(CLOSE_REQUESTED);
    }
    if (notify) this.setStatus('disconnected');
  }

  reconnectNow(): void {
    if (this.intentional || !this.roomCode || !this.token || this._status !== 'disconnected') return;
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    this.reconnectAttempt = 0;
    this.open();
  }

  setAppActive(active: boolean): void {
    if (active === this.appActive) return;
    this.appActive = active;
    if (this._status === 'connected') this.probe();
  }

  send(frame: ClientFrame): void {
    const ws = this.ws;
    if (!ws || ws.readyState !== OPEN) return;
    ws.send(encodeClientFrame(frame));
  }

  sendTyping(displayName: string): void {
    this.send({ type: 'TYPING', payload: { display_name: displayName } });
  }

  // Each registration is its own entry, so one function added twice is removed once per call.
  onMessage(listener: (frame: ServerFrame) => void): () => void {
    return this.listeners.add((f) => {
      // A listener may leave the room in reaction to a frame; the old socket then reaches nobody else.
      if (this.delivering === null || this.delivering === this.ws) listener(f);
    });
  }

  onStatus(listener: (s: ChannelStatus) => void): () => void {
    return this.statusListeners.add((s) => listener(s));
  }

  /** Told when the service closes the socket for good; the channel has stopped reconnecting by then. */
  onRefused(listener: (why: Refusal) => void): () => void {
    return this.refusalListeners.add((why) => listener(why));
  }

  private setStatus(next: ChannelStatus): void {
    if (next === this._status) return;
    this._status = next;
    this.statusListeners.emit(next);
  }

  private probe(): void {
    this.send({ type: 'TIME_SYNC', payload: { client_sent_ms: Date.now(), watch_active: this.appActive } });
  }

  private clearConnectionTimers(): void {
    for (const t of this.timers.interval) clearInterval(t);
    for (const t of this.timers.once) clearTimeout(t);
    this.timers = { interval: [], once: [] };
    if (this.handshakeTimer !== null) clearTimeout(this.handshakeTimer);
    this.handshakeTimer = null;
  }

  private open(): void {
    if (!this.roomCode || !this.token) return;
    this.setStatus('connecting');
    let ws: SocketLike;
    try {
      ws = this.makeSocket(this.urlFor(this.roomCode, this.token));
    } catch {
      // A refused address behaves like a socket that closed at once.
      this.ws = null;
      this.handleClose();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      this.reconnectAttempt = 0;
      this.send({ type: 'HELLO', payload: { protocol_version: PROTOCOL_VERSION } });
      this.probe();
      this.timers.interval.push(setInterval(() => this.probe(), PROBE_INTERVAL_MS));
      this.handshakeTimer = setTimeout(() => {
        console.warn('HELLO_ACK timeout');
        this.handleClose();
      }, HANDSHAKE_TIMEOUT_MS);
    };
    ws.onmessage = (ev) => {
      if (typeof ev.data !== 'string') return;
      const raw = parseFrame(ev.data);
      if (!raw) return;
      const decoded = decodeServerFrame(raw);
      if ('dropped' in decoded) {
        console.warn(`room frame dropped (${decoded.dropped})`, raw.type);
        return;
      }
      const frame = decoded.frame;
      if (frame.type === 'HELLO_ACK') {
        if (this.handshakeTimer !== null) clearTimeout(this.handshakeTimer);
        this.handshakeTimer = null;
        this.setStatus('connected');
        for (const ms of EXTRA_PROBES_MS) this.timers.once.push(setTimeout(() => this.probe(), ms));
      }
      // A socket replaced meanwhile (a status listener left the room) hands on nothing more.
      if (this.ws === ws) this.deliver(ws, frame);
    };
    ws.onclose = (ev) => this.handleClose(closeCode(ev));
    ws.onerror = () => {};
  }

  private deliver(ws: SocketLike, frame: ServerFrame): void {
    this.delivering = ws;
    try {
      this.listeners.emit(frame);
    } finally {
      this.delivering = null;
    }
  }

  private handleClose(code: number | null = null): void {
    this.clearConnectionTimers();
    const ws = this.ws;
    this.ws = null;
    if (ws) {
      ws.onclose = ws.onerror = ws.onmessage = ws.onopen = null;
      ws.close();
    }
    const refusal = code === null ? undefined : REFUSALS[code];
    if (refusal) this.intentional = true;
    this.setStatus('disconnected');
    if (refusal) {
      this.refusalListeners.emit(refusal);
      return;
    }
    if (this.intentional || !this.roomCode || !this.token) return;
    this.reconnectAttempt += 1;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      if (!this.intentional) this.open();
    }, reconnectDelay(this.reconnectAttempt));
  }
}

/** The application's one room channel. */
export const roomChannel = new RoomChannel();
