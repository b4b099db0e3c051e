// The one live connection to the room the user is in: opens, says HELLO, keeps the clock probes
// going, reconnects with back-off, and hands every parsed frame to its listeners.
import { wsBase } from '../../core/config';
import { parseFrame, type ChannelMessage } from './frames';

export type ChannelStatus = 'disconnected' | 'connecting' | 'connected';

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
  private readonly listeners = new Set<(m: ChannelMessage) => void>();
  private readonly statusListeners = new Set<(s: ChannelStatus) => void>();
  private appActive = true;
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

  send(type: string, payload?: Record<string, unknown>): void {
    const ws = this.ws;
    if (!ws || ws.readyState !== OPEN) return;
    ws.send(JSON.stringify(payload === undefined ? { type } : { type, payload }));
  }

  sendTyping(displayName: string): void {
    this.send('TYPING', { display_name: displayName });
  }

  onMessage(listener: (m: ChannelMessage) => void): () => void {
    const entry = (m: ChannelMessage) => listener(m);
    this.listeners.add(entry);
    return () => void this.listeners.delete(entry);
  }

  onStatus(listener: (s: ChannelStatus) => void): () => void {
    const entry = (s: ChannelStatus) => listener(s);
    this.statusListeners.add(entry);
    return () => void this.statusListeners.delete(entry);
  }

  private setStatus(next: ChannelStatus): void {
    if (next === this._status) return;
    this._status = next;
    for (const l of [...this.statusListeners]) l(next);
  }

  private probe(): void {
    this.send('TIME_SYNC', { client_sent_ms: Date.now(), watch_active: this.appActive });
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
      this.send('HELLO', { protocol_version: PROTOCOL_VERSION });
      this.probe();
      this.timers.interval.push(setInterval(() => this.probe(), PROBE_INTERVAL_MS));
      this.handshakeTimer = setTimeout(() => {
        console.warn('HELLO_ACK timeout');
        this.handleClose();
      }, HANDSHAKE_TIMEOUT_MS);
    };
    ws.onmessage = (ev) => {
      if (typeof ev.data !== 'string') return;
      const msg = parseFrame(ev.data);
      if (!msg) return;
      if (msg.type === 'HELLO_ACK') {
        if (this.handshakeTimer !== null) clearTimeout(this.handshakeTimer);
        this.handshakeTimer = null;
        this.setStatus('connected');
        for (const ms of EXTRA_PROBES_MS) this.timers.once.push(setTimeout(() => this.probe(), ms));
      }
      for (const l of [...this.listeners]) {
        // A socket replaced by a listener (a leave in reaction to a frame) hands on nothing more.
        if (this.ws !== ws) return;
        l(msg);
      }
    };
    ws.onclose = () => this.handleClose();
    ws.onerror = () => {};
  }

  private handleClose(): void {
    this.clearConnectionTimers();
    const ws = this.ws;
    this.ws = null;
    if (ws) {
      ws.onclose = ws.onerror = ws.onmessage = ws.onopen = null;
      ws.close();
    }
    this.setStatus('disconnected');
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
