import WebSocket from 'ws';

// Demo guests: seeded people who sit in a demo room over the real room socket, as a client would,
// so a demo run's friends see them watching. They say HELLO and nothing else.

/** Who sits where. */
export interface Seat {
  userId: string;
  roomCode: string;
}

/** What the guests need of the running service. */
export interface GuestEnv {
  /** The service's own origin, such as http://127.0.0.1:8787. */
  origin: string;
  /** A fresh access token for the account, or null when the account is gone. */
  issueToken(userId: string): string | null;
}

export interface DemoGuests {
  /** Closes every guest's socket for good; resolves once they are closed. */
  stop(): Promise<void>;
}

// The room channel version the web client speaks.
const PROTOCOL_VERSION = 2;
// The service closing a socket with these means the seat is gone (left, removed, room deleted):
// coming back would only be refused again.
const REFUSED = new Set([4403, 4404]);

const reconnectDelay = (attempt: number): number => Math.min(1000 * 2 ** Math.min(attempt, 4), 15_000);

function sit(env: GuestEnv, seat: Seat): DemoGuests {
  let token: string | null = null;
  let ws: WebSocket | null = null;
  let timer: NodeJS.Timeout | null = null;
  let attempt = 0;
  let stopped = false;
  const say = (what: string) => console.log(`demo guest ${seat.userId} in ${seat.roomCode}: ${what}`);

  const again = () => {
    if (stopped) return;
    timer = setTimeout(connect, reconnectDelay(attempt++));
    // A guest never keeps the process alive on its own.
    timer.unref();
  };

  function connect(): void {
    timer = null;
    if (stopped) return;
    token ??= env.issueToken(seat.userId);
    if (token === null) return void (stopped = true);
    const url = new URL('/zeyo-api/ws', env.origin.replace(/^http/, 'ws'));
    url.searchParams.set('room_code', seat.roomCode);
    url.searchParams.set('token', token);
    const socket = new WebSocket(url);
    ws = socket;
    socket.on('open', () => {
      socket.send(JSON.stringify({ type: 'HELLO', payload: { protocol_version: PROTOCOL_VERSION } }));
    });
    socket.on('message', (data) => {
      let frame: { type?: unknown };
      try {
        frame = JSON.parse(data.toString()) as { type?: unknown };
      } catch {
        return;
      }
      if (frame?.type === 'HELLO_ACK') attempt = 0;
    });
    socket.on('unexpected-response', (_req, res) => {
      // A token no longer good (signed out everywhere) is replaced; any other refusal is waited out.
      if (res.statusCode === 401) token = null;
      res.resume();
      socket.terminate();
    });
    socket.on('error', () => {});
    socket.on('close', (code) => {
      if (ws === socket) ws = null;
      if (REFUSED.has(code)) {
        say('no longer a seat for them, stays away');
        stopped = true;
        return;
      }
      again();
    });
  }

  connect();
  return {
    stop() {
      stopped = true;
      if (timer) clearTimeout(timer);
      const socket = ws;
      if (!socket || socket.readyState === WebSocket.CLOSED) return Promise.resolve();
      return new Promise((resolve) => {
        socket.once('close', () => resolve());
        if (socket.readyState === WebSocket.CONNECTING) socket.terminate();
        else socket.close(1000, 'demo guest leaves');
      });
    },
  };
}

/** Seats every guest and keeps them seated (reconnecting when a socket drops) until stopped. */
export function startDemoGuests(env: GuestEnv, seats: readonly Seat[]): DemoGuests {
  const guests = seats.map((s) => sit(env, s));
  return {
    async stop() {
      await Promise.all(guests.map((g) => g.stop()));
    },
  };
}
