// One live connection to the service: opens a socket to the address its owner names, reconnects by the
// owner's delay rule, can wait for a handshake, and hands on only the frames the owner's decoder could
// read. Refusal close codes and an explicit stop end it for good; every reconnect after the first
// connection tells the owner, so it can fetch again what it shows.
import { createListeners } from './listeners';

export type LiveStatus = 'disconnected' | 'connecting' | 'connected';

/** What a live socket needs of a socket (the browser's WebSocket has it). */
export interface SocketLike {
  readonly readyState: number;
  onopen: ((ev: unknown) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  send(text: string): void;
  close(code?: number): void;
}

/** Timers that live as long as one connection: they are cleared when it ends, however it ends. */
export interface ConnectionTimers {
  every(ms: number, fn: () => void): void;
  after(ms: number, fn: () => void): void;
}

export interface LiveSocketOptions<In, Out, Refusal extends string> {
  /** The address to open now; null while there is nothing to connect to. Asked before every attempt. */
  url: () => string | null;
  makeSocket?: (url: string) => SocketLike;
  /** Reads one incoming text; null drops it. */
  decode: (text: string) => In | null;
  encode?: (frame: Out) => string;
  /** The wait before reconnect attempt `n` (1 for the first after a drop). */
  reconnectDelay: (attempt: number) => number;
  /** Close codes after which reconnecting would only be refused again, and what each means. */
  refusals: Readonly<Record<number, Refusal>>;
  /** Without one the socket counts as connected once open. */
  handshake?: { timeoutMs: number; isAck: (frame: In) => boolean; onTimeout?: () => void };
  /** The socket opened (before any handshake answer). */
  onOpen?: (timers: ConnectionTimers) => void;
  /** The connection is usable: open, and the handshake answered if there is one. */
  onConnected?: (timers: ConnectionTimers) => void;
}

export interface LiveSocket<In, Out, Refusal extends string> {
  readonly status: LiveStatus;
  /** Connects afresh: an open socket is closed without a word, the back-off starts over. */
  start(): void;
  /** Stops for good until the next `start`; `notify` false keeps the status listeners out of it. */
  stop(notify?: boolean): void;
  /** Tries at once, skipping the wait, when started and down. */
  reconnectNow(): void;
  /** Sends when open; false when the frame went nowhere. */
  send(frame: Out): boolean;
  onFrame(listener: (frame: In) => void): () => void;
  onStatus(listener: (status: LiveStatus) => void): () => void;
  /** Told when the service closed with a refusal; reconnecting has stopped by then. */
  onRefused(listener: (why: Refusal) => void): () => void;
  /** Told when a connection is usable again after the first one since `start`. */
  onReopen(listener: () => void): () => void;
}

const OPEN = 1;
const CLOSE_REQUESTED = 1000;
type Timer = ReturnType<typeof setTimeout>;

const closeCode = (ev: unknown): number | null =>
  ev && typeof ev === 'object' && typeof (ev as { code?: unknown }).code === 'number'
    ? (ev as { code: number }).code
    : null;

export function createLiveSocket<In, Out, Refusal extends string = never>(
  options: LiveSocketOptions<In, Out, Refusal>,
): LiveSocket<In, Out, Refusal> {
  const makeSocket = options.makeSocket ?? ((url: string) => new WebSocket(url) as SocketLike);
  const encode = options.encode ?? ((frame: Out) => JSON.stringify(frame));
  const frames = createListeners<[In]>();
  const statuses = createListeners<[LiveStatus]>();
  const refused = createListeners<[Refusal]>();
  const reopened = createListeners();

  let ws: SocketLike | null = null;
  let stopped = true;
  let attempt = 0;
  let connectedBefore = false;
  let status: LiveStatus = 'disconnected';
  let reconnectTimer: Timer | null = null;
  let handshakeTimer: Timer | null = null;
  let connectionTimers: { intervals: Timer[]; timeouts: Timer[] } = { intervals: [], timeouts: [] };
  /** The socket whose frame is being handed on, while that happens. */
  let delivering: SocketLike | null = null;

  const timers: ConnectionTimers = {
    every: (ms, fn) => void connectionTimers.intervals.push(setInterval(fn, ms)),
    after: (ms, fn) => void connectionTimers.timeouts.push(setTimeout(fn, ms)),
  };

  const setStatus = (next: LiveStatus) => {
    if (next === status) return;
    status = next;
    statuses.emit(next);
  };

  const clearConnectionTimers = () => {
    for (const t of connectionTimers.intervals) clearInterval(t);
    for (const t of connectionTimers.timeouts) clearTimeout(t);
    connectionTimers = { intervals: [], timeouts: [] };
    if (handshakeTimer !== null) clearTimeout(handshakeTimer);
    handshakeTimer = null;
  };

  const clearReconnect = () => {
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = null;
  };

  const release = (code?: number) => {
    const old = ws;
    ws = null;
    if (!old) return;
    old.onclose = old.onerror = old.onmessage = old.onopen = null;
    old.close(code);
  };

  const becomeConnected = (socket: SocketLike) => {
    options.onConnected?.(timers);
    setStatus('connected');
    // A status listener may have stopped or restarted meanwhile; that connection is no longer news.
    if (ws !== socket) return;
    if (connectedBefore) reopened.emit();
    connectedBefore = true;
  };

  const deliver = (socket: SocketLike, frame: In) => {
    delivering = socket;
    try {
      frames.emit(frame);
    } finally {
      delivering = null;
    }
  };

  const closed = (code: number | null = null) => {
    clearConnectionTimers();
    release();
    const refusal = code === null ? undefined : options.refusals[code];
    if (refusal !== undefined) stopped = true;
    setStatus('disconnected');
    if (refusal !== undefined) {
      refused.emit(refusal);
      return;
    }
    // A status listener may have started a new connection already.
    if (stopped || ws !== null || reconnectTimer !== null) return;
    attempt += 1;
    reconnectTimer = setTimeout(() => {
      reconnectTimer = null;
      if (!stopped) open();
    }, options.reconnectDelay(attempt));
  };

  const open = () => {
    const url = options.url();
    if (url === null) return;
    setStatus('connecting');
    let socket: SocketLike;
    try {
      socket = makeSocket(url);
    } catch {
      // A refused address behaves like a socket that closed at once.
      closed();
      return;
    }
    ws = socket;
    socket.onopen = () => {
      attempt = 0;
      options.onOpen?.(timers);
      if (ws !== socket) return;
      const handshake = options.handshake;
      if (!handshake) {
        becomeConnected(socket);
        return;
      }
      handshakeTimer = setTimeout(() => {
        handshake.onTimeout?.();
        closed();
      }, handshake.timeoutMs);
    };
    socket.onmessage = (ev) => {
      if (typeof ev.data !== 'string') return;
      let frame: In | null;
      try {
        frame = options.decode(ev.data);
      } catch (e) {
        console.warn('frame dropped', e);
        return;
      }
      if (frame === null) return;
      if (handshakeTimer !== null && options.handshake?.isAck(frame)) {
        clearTimeout(handshakeTimer);
        handshakeTimer = null;
        becomeConnected(socket);
      }
      // A socket replaced meanwhile (a status listener left) hands on nothing more.
      if (ws === socket) deliver(socket, frame);
    };
    socket.onclose = (ev) => closed(closeCode(ev));
    socket.onerror = () => {};
  };

  const stop = (notify = true) => {
    stopped = true;
    clearConnectionTimers();
    clearReconnect();
    release(CLOSE_REQUESTED);
    if (notify) setStatus('disconnected');
  };

  return {
    get status() {
      return status;
    },
    start() {
      stop(false);
      stopped = false;
      attempt = 0;
      connectedBefore = false;
      open();
    },
    stop,
    reconnectNow() {
      if (stopped || status !== 'disconnected') return;
      clearReconnect();
      attempt = 0;
      open();
    },
    send(frame) {
      if (!ws || ws.readyState !== OPEN) return false;
      ws.send(encode(frame));
      return true;
    },
    // Each registration is its own entry, so one function added twice is removed once per call.
    onFrame: (listener) =>
      frames.add((frame) => {
        // A listener may stop or restart in reaction to a frame; the old socket then reaches nobody else.
        if (delivering === null || delivering === ws) listener(frame);
      }),
    onStatus: (listener) => statuses.add((s) => listener(s)),
    onRefused: (listener) => refused.add((why) => listener(why)),
    onReopen: (listener) => reopened.add(() => listener()),
  };
}
