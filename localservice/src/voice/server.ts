import { DisconnectReason } from '@livekit/protocol';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import { VoiceRoom, type Participant, type RoomHooks } from './room.ts';
import { decodeRequest, encodeResponse, readJoinQuery } from './signal.ts';
import { checkVoiceToken, type VoiceClaims, type VoiceKeys } from './tokens.ts';

// The voice server beside the stand-in: its own loopback port, as the real one has its own address.

const MAX_FRAME_BYTES = 64 * 1024;
/** Access can end where the service says nothing (the admin tool is another process): checked this often. */
export const VOICE_RECHECK_MS = 1000;
/** Where the voice server answers; the client library appends `/rtc/v1` to the address it is given. */
export const VOICE_PATH = '/zeyo-voice';
const RTC_PATH = `${VOICE_PATH}/rtc/v1`;

export interface VoiceServerOptions extends RoomHooks {
  host: string;
  keys: VoiceKeys;
  /** Pages that may open a voice connection (a browser sends its Origin; other clients send none). */
  originAllowed(origin: string | undefined): boolean;
  nowS?: () => number;
}

type Admission = { ok: true; claims: VoiceClaims } | { ok: false; status: number; reason: string };

export class VoiceServer {
  private readonly rooms = new Map<string, VoiceRoom>();
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME_BYTES });
  private readonly http: Server;
  private recheckTimer: NodeJS.Timeout | null = null;
  url = '';

  private constructor(private readonly opts: VoiceServerOptions) {
    this.http = createServer((req, res) => this.serveHttp(req, res));
    this.http.on('upgrade', (req, socket, head) => this.upgrade(req, socket, head));
  }

  static async start(opts: VoiceServerOptions, port = 0): Promise<VoiceServer> {
    const server = new VoiceServer(opts);
    await new Promise<void>((resolve, reject) => {
      server.http.once('error', reject);
      server.http.listen(port, opts.host, () => resolve());
    });
    const { port: bound } = server.http.address() as AddressInfo;
    server.url = `ws://${opts.host}:${bound}${VOICE_PATH}`;
    return server;
  }

  /** Who is in a room's voice now, by identity. */
  present(room: string): string[] {
    return [...(this.rooms.get(room)?.participants.keys() ?? [])];
  }

  /** Ends someone's voice in a room (kicked, banned or gone). */
  remove(room: string, identity: string): void {
    const r = this.rooms.get(room);
    const p = r?.participants.get(identity);
    if (r && p) r.remove(p, DisconnectReason.PARTICIPANT_REMOVED);
  }

  /** Ends the voice of whoever may no longer be in their room, in every room; the service calls it at once. */
  recheck(): void {
    for (const r of [...this.rooms.values()]) {
      try {
        r.prune(this.opts);
      } catch (err) {
        console.error('[voice] access check failed:', err);
      }
    }
  }

  /** The host's mute: turns off the identity's microphone and tells their client. */
  mute(room: string, identity: string): boolean {
    return this.rooms.get(room)?.muteAll(identity) ?? false;
  }

  async close(): Promise<void> {
    if (this.recheckTimer) clearInterval(this.recheckTimer);
    this.recheckTimer = null;
    for (const r of [...this.rooms.values()]) r.close();
    for (const ws of this.wss.clients) ws.terminate();
    await new Promise<void>((resolve) => this.http.close(() => resolve()));
  }

  private admit(params: URLSearchParams): Admission {
    const token = params.get('access_token');
    if (!token) return { ok: false, status: 401, reason: 'no access token' };
    const nowS = this.opts.nowS?.() ?? Math.floor(Date.now() / 1000);
    const check = checkVoiceToken(token, this.opts.keys, nowS);
    if (!check.ok) return { ok: false, status: 401, reason: check.reason };
    // Checked against the account on every join: a token outlives a ban or a sign-out otherwise.
    const refused = this.opts.refusal(check.claims);
    if (refused) return { ok: false, ...refused };
    return check;
  }

  /** The client asks here why a connection failed: the same checks, answered in plain HTTP. */
  private serveHttp(req: IncomingMessage, res: ServerResponse): void {
    const origin = req.headers.origin;
    if (origin !== undefined && this.opts.originAllowed(origin)) {
      res.setHeader('Access-Control-Allow-Origin', origin);
      res.setHeader('Vary', 'Origin');
    }
    const url = new URL(req.url ?? '/', 'http://localhost');
    const answer = (status: number, text: string) => {
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(text);
    };
    if (req.method !== 'GET' || url.pathname !== `${RTC_PATH}/validate`) return answer(404, 'not found');
    if (!this.opts.originAllowed(origin)) return answer(403, 'origin not allowed');
    const admission = this.admit(url.searchParams);
    if (!admission.ok) return answer(admission.status, admission.reason);
    answer(200, 'success');
  }

  private upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    socket.on('error', () => socket.destroy());
    const refuse = (status: number, reason: string) => {
      socket.end(
        `HTTP/1.1 ${status} Refused\r\nConnection: close\r\nContent-Type: text/plain\r\n` +
          `Content-Length: ${Buffer.byteLength(reason)}\r\n\r\n${reason}`,
      );
    };
    const url = new URL(req.url ?? '/', 'http://localhost');
    if (url.pathname !== RTC_PATH) return refuse(404, 'not found');
    if (!this.opts.originAllowed(req.headers.origin)) return refuse(403, 'origin not allowed');
    const query = readJoinQuery(url.searchParams, true);
    if (!query.ok) return refuse(400, query.reason);
    const admission = this.admit(url.searchParams);
    if (!admission.ok) return refuse(admission.status, admission.reason);
    const { claims } = admission;
    this.wss.handleUpgrade(req, socket, head, (ws) => this.serve(ws, claims, query.join));
  }

  private serve(ws: WebSocket, claims: VoiceClaims, join: Parameters<VoiceRoom['join']>[2]): void {
    ws.on('error', () => {});
    let room = this.rooms.get(claims.room);
    if (!room) {
      const name = claims.room;
      room = new VoiceRoom(name, this.opts.host, () => {
        if (this.rooms.get(name) === room) this.rooms.delete(name);
        if (this.rooms.size === 0 && this.recheckTimer) {
          clearInterval(this.recheckTimer);
          this.recheckTimer = null;
        }
      });
      this.rooms.set(name, room);
      this.recheckTimer ??= setInterval(() => this.recheck(), VOICE_RECHECK_MS).unref();
    }
    const r = room;
    const p: Participant = r.join(
      claims,
      {
        send(message) {
          if (ws.readyState === ws.OPEN) ws.send(encodeResponse(message));
        },
        close() {
          if (ws.readyState === ws.OPEN || ws.readyState === ws.CONNECTING) ws.close(1000, 'bye');
        },
      },
      join,
    );
    ws.on('message', (data, isBinary) => {
      if (!isBinary) return; // this server speaks binary frames only
      const bytes = Array.isArray(data) ? Buffer.concat(data) : Buffer.from(data as ArrayBuffer);
      const req = decodeRequest(bytes);
      if (!req) return;
      try {
        r.request(p, req);
      } catch (err) {
        console.error('[voice] a signal request failed:', err);
      }
    });
    ws.on('close', () => r.remove(p, DisconnectReason.CLIENT_INITIATED, false));
  }
}
