import type { IncomingMessage, Server } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import { authenticate, type AuthMode } from './auth/guard.ts';
import type { AppContext } from './context.ts';
import { HttpError } from './http-errors.ts';
import { originAllowed } from './origins.ts';
import type { UserRow } from './users/store.ts';
import { sleep } from './faults/board.ts';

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

interface SocketRoute {
  auth: AuthMode;
  handler: SocketHandler;
}

const MAX_FRAME_BYTES = 256 * 1024;

/** WebSocket endpoints by path; every upgrade passes the same origin, fault and token checks as HTTP. */
export class SocketHub {
  private readonly routes = new Map<string, SocketRoute>();
  private readonly live = new Set<WebSocket>();
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME_BYTES });
  private ctx: AppContext | null = null;

  /** `path` is the full path, such as "/zeyo-api/ws"; the token comes in the query key `token`. */
  route(path: string, auth: AuthMode, handler: SocketHandler): void {
    this.routes.set(path, { auth, handler });
  }

  attach(server: Server, ctx: AppContext): void {
    this.ctx = ctx;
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
      user = authenticate(ctx, url.searchParams.get('token'), route.auth);
    } catch (err) {
      if (err instanceof HttpError) return refuse(socket, err.status, err.detail);
      throw err;
    }
    this.wss.handleUpgrade(req, socket, head, (ws) => this.serve(ws, user, url, route.handler));
  }

  private serve(ws: WebSocket, user: UserRow | null, url: URL, handler: SocketHandler): void {
    const ctx = this.ctx!;
    this.live.add(ws);
    const live: LiveSocket = {
      user,
      url,
      get open() {
        return ws.readyState === ws.OPEN;
      },
      send(frame) {
        if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(frame));
      },
      close(code, reason) {
        ws.close(code, reason);
      },
      greeted() {},
    };
    const peer = handler(live);
    ws.on('close', () => {
      this.live.delete(ws);
      peer?.closed?.();
    });
    if (!peer) return;
    ws.on('message', (data, isBinary) => {
      const receivedMs = ctx.now().getTime();
      // Every channel of ours speaks JSON text.
      if (isBinary) return;
      peer.message(data.toString(), receivedMs);
    });
  }
}

const REASONS: Record<number, string> = {
  401: 'Unauthorized',
  403: 'Forbidden',
  404: 'Not Found',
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
