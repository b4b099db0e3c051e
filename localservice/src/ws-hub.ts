import type { IncomingMessage, Server } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import { authenticate, type AuthMode } from './auth/guard.ts';
import type { AppContext } from './context.ts';
import { HttpError } from './http-errors.ts';
import { originAllowed } from './origins.ts';
import type { UserRow } from './users/store.ts';
import { sleep } from './testctl/faults.ts';

export interface SocketInfo {
  user: UserRow | null;
  url: URL;
}
export type SocketHandler = (ws: WebSocket, info: SocketInfo, req: IncomingMessage) => void;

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
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      this.live.add(ws);
      ws.on('close', () => this.live.delete(ws));
      route.handler(ws, { user, url }, req);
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
