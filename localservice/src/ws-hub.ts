// WebSocket endpoints by path, with the same host, origin, fault and sign-in checks as HTTP and a flood limit.
import type { IncomingMessage, Server } from 'node:http';
import { performance } from 'node:perf_hooks';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { AuthMode } from './auth-mode.ts';
import type { FaultBoard } from './fault-board.ts';
import { HttpError } from './http-errors.ts';
import { hostAllowed, originAllowed, WRONG_HOST } from './origins.ts';
import type { UserRow } from './users/index.ts';
import { sleep } from './fault-board.ts';

/** One accepted socket as a feature sees it. */
export interface LiveSocket {
  readonly user: UserRow | null;
  readonly url: URL;
  readonly open: boolean;
  /** Sends one frame as JSON text; dropped when the socket is no longer open. */
  send(frame: object): void;
  close(code: number, reason: string): void;
  /** The peer has introduced itself (its HELLO was accepted). */
  greeted(): void;
}

/** What a feature does with a socket's traffic. */
export interface SocketPeer {
  /** One text frame and the service-clock time it arrived. */
  message(text: string, receivedMs: number): void;
  closed?(): void;
}

/** Answers null when it has already closed the socket. */
export type SocketHandler = (socket: LiveSocket) => SocketPeer | null;

export interface SocketRouteOptions {
  /** Whether the peer must introduce itself (see `greeted`) within the handshake time; default true. */
  handshake?: boolean;
}

interface SocketRoute {
  auth: AuthMode;
  handler: SocketHandler;
  handshake: boolean;
}

/** What the hub needs of the running service (read at each upgrade: the origin is known once it listens). */
export interface SocketHubEnv {
  readonly origin: string;
  readonly settings: { host: string; corsOrigins: string[] };
  readonly faults: FaultBoard;
  now(): Date;
}

/** The token's user (null when absent and allowed); throws an HttpError to refuse. Sign-in provides it. */
export type Authenticate = (token: string | null, mode: AuthMode) => UserRow | null;

/** How much a single socket may ask of the service. */
export interface SocketLimits {
  /** Time a socket has to introduce itself before it is closed. */
  handshakeMs: number;
  /** Frames a socket may send at once… */
  burst: number;
  /** …and per second after that; the rest are dropped. */
  perSecond: number;
  /** Dropped frames tolerated (refilled at the same rate) before the socket is closed for abuse. */
  strikes: number;
}

export const DEFAULT_SOCKET_LIMITS: SocketLimits = {
  handshakeMs: 10_000,
  burst: 30,
  perSecond: 10,
  strikes: 100,
};

const MAX_FRAME_BYTES = 256 * 1024;
const CLOSE_ABUSE = 1008;
const CLOSE_OUR_FAULT = 1011;
const CLOSE_NO_HELLO = 4408;
// A peer that ignores our closing frame is cut off after this long.
const CLOSE_GRACE_MS = 1000;

/** A token bucket on the monotonic clock. */
class Bucket {
  private tokens: number;
  private last = performance.now();
  constructor(
    private readonly capacity: number,
    private readonly perSecond: number,
  ) {
    this.tokens = capacity;
  }
  take(): boolean {
    const now = performance.now();
    this.tokens = Math.min(this.capacity, this.tokens + ((now - this.last) / 1000) * this.perSecond);
    this.last = now;
    if (this.tokens < 1) return false;
    this.tokens -= 1;
    return true;
  }
}

/** WebSocket endpoints by path; every upgrade passes the same origin, fault and token checks as HTTP. */
export class SocketHub {
  private readonly routes = new Map<string, SocketRoute>();
  private readonly live = new Set<WebSocket>();
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME_BYTES });
  private ctx: SocketHubEnv | null = null;
  private authenticate: Authenticate | null = null;
  private readonly limits: SocketLimits;

  constructor(limits: Partial<SocketLimits> = {}) {
    this.limits = { ...DEFAULT_SOCKET_LIMITS, ...limits };
  }

  /** `path` is the full path, such as "/zeyo-api/ws"; the token comes in the query key `token`. */
  route(path: string, auth: AuthMode, handler: SocketHandler, options: SocketRouteOptions = {}): void {
    this.routes.set(path, { auth, handler, handshake: options.handshake ?? true });
  }

  attach(server: Server, ctx: SocketHubEnv, authenticate: Authenticate): void {
    this.ctx = ctx;
    this.authenticate = authenticate;
    server.on('upgrade', (req, socket, head) => {
      this.upgrade(req, socket, head).catch((err) => {
        console.error('[localservice] websocket upgrade failed:', err);
        refuse(socket, 500, 'Внутренняя ошибка сервиса. Попробуйте позже.');
      });
    });
  }

  get count(): number {
    return this.live.size;
  }

  /** Cuts every socket without a closing handshake, as a lost network would. */
  dropAll(): number {
    const n = this.live.size;
    for (const ws of this.live) ws.terminate();
    this.live.clear();
    return n;
  }

  closeAll(): void {
    for (const ws of this.live) ws.close(1001, 'server shutting down');
    this.live.clear();
  }

  private async upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): Promise<void> {
    const ctx = this.ctx!;
    socket.on('error', () => socket.destroy());
    if (!hostAllowed(req.headers.host, ctx.origin, ctx.settings.host)) return refuse(socket, 421, WRONG_HOST);
    if (!originAllowed(req.headers.origin, req.headers, ctx.settings.corsOrigins)) {
      return refuse(socket, 403, 'Подключение с этого адреса не разрешено.');
    }
    const url = new URL(req.url ?? '/', 'http://localhost');
    const route = this.routes.get(url.pathname);
    if (!route) return refuse(socket, 404, 'Такого адреса нет.');
    const fault = ctx.faults.take(url.pathname + url.search);
    if (fault) {
      if (fault.delayMs > 0) await sleep(fault.delayMs);
      if (fault.status !== null) return refuse(socket, fault.status, 'Сервис временно недоступен.');
    }
    let user: UserRow | null;
    try {
      user = this.authenticate!(url.searchParams.get('token'), route.auth);
    } catch (err) {
      if (err instanceof HttpError) return refuse(socket, err.status, err.detail);
      throw err;
    }
    this.wss.handleUpgrade(req, socket, head, (ws) => this.serve(ws, user, url, route));
  }

  /**
   * Runs one socket for a feature. Nothing a peer sends can reach past its own socket: protocol
   * errors close it, a flood is dropped and then closed, and a fault of ours closes it with 1011.
   */
  private serve(ws: WebSocket, user: UserRow | null, url: URL, route: SocketRoute): void {
    const ctx = this.ctx!;
    const limits = this.limits;
    this.live.add(ws);
    // Malformed frames (too big, bad UTF-8, unmasked, unknown opcode, bad close code) end up here;
    // ws closes the connection itself.
    ws.on('error', () => {});
    let closing = false;
    const close = (code: number, reason: string) => {
      if (closing) return;
      closing = true;
      clearTimeout(handshake);
      ws.close(code, reason);
      setTimeout(() => ws.terminate(), CLOSE_GRACE_MS).unref();
    };
    const handshake = route.handshake
      ? setTimeout(() => close(CLOSE_NO_HELLO, 'no HELLO in time'), limits.handshakeMs)
      : undefined;
    const live: LiveSocket = {
      user,
      url,
      get open() {
        return ws.readyState === ws.OPEN && !closing;
      },
      send(frame) {
        if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(frame));
      },
      close,
      greeted() {
        clearTimeout(handshake);
      },
    };
    const fault = (err: unknown) => {
      console.error(`[localservice] socket ${url.pathname}:`, err);
      close(CLOSE_OUR_FAULT, 'internal error');
    };
    let peer: SocketPeer | null = null;
    ws.on('close', () => {
      clearTimeout(handshake);
      this.live.delete(ws);
      try {
        peer?.closed?.();
      } catch (err) {
        console.error(`[localservice] socket ${url.pathname}:`, err);
      }
    });
    try {
      peer = route.handler(live);
    } catch (err) {
      return fault(err);
    }
    if (!peer) return;
    const frames = new Bucket(limits.burst, limits.perSecond);
    const strikes = new Bucket(limits.strikes, limits.perSecond);
    ws.on('message', (data, isBinary) => {
      if (closing) return;
      const receivedMs = ctx.now().getTime();
      if (!frames.take()) {
        if (!strikes.take()) close(CLOSE_ABUSE, 'too many frames');
        return;
      }
      // Every channel of ours speaks JSON text.
      if (isBinary) return;
      try {
        peer.message(data.toString(), receivedMs);
      } catch (err) {
        fault(err);
      }
    });
  }
}

const REASONS: Record<number, string> = {
  401: 'Unauthorized',
  403: 'Forbidden',
  404: 'Not Found',
  421: 'Misdirected Request',
  500: 'Internal Server Error',
  502: 'Bad Gateway',
  503: 'Service Unavailable',
  504: 'Gateway Timeout',
};

function refuse(socket: Duplex, status: number, detail: unknown): void {
  if (!socket.writable) return void socket.destroy();
  const body = JSON.stringify({ detail });
  socket.end(
    `HTTP/1.1 ${status} ${REASONS[status] ?? 'Error'}\r\n` +
      'Connection: close\r\nContent-Type: application/json; charset=utf-8\r\n' +
      `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
  );
}
