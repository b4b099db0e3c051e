// What a room costs a client over loopback, against a stand-in running as its own process:
//   join: the HTTP calls a client makes to show a room (the room, joining, then the playlist, the
//     film, the block list and the chat history of 200 messages), and the channel's first state;
//   reconnect: after every socket is cut and the room's playback changed meanwhile, a new socket's
//     first state equals what the service holds;
//   fan-out: one chat message reaching every one of 2, 4 and 8 room sockets.
// Prints figures; it does not pass or fail.
// Run: cd localservice && node --import tsx ../bench/room-world.mts [rounds]
import { performance } from "node:perf_hooks";
import { WebSocket } from "../localservice/node_modules/ws/wrapper.mjs";
import { startLocalService } from "../localservice/test-support/start.ts";
import { signInAs, testRoute } from "../localservice/test-support/session.ts";

const rounds = Number(process.argv[2] ?? 100);
const svc = await startLocalService();
const ROOM = "WORLD";
const PEOPLE = ["demo-anya", "demo-mark", "demo-liza", "demo-timur"];

type Json = Record<string, unknown>;

async function api(
  token: string,
  method: string,
  path: string,
  body?: unknown,
): Promise<unknown> {
  const headers: Record<string, string> = { authorization: `Bearer ${token}` };
  if (body !== undefined) headers["content-type"] = "application/json";
  const res = await fetch(`${svc.origin}/zeyo-api/${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

/** A room socket that hands each frame to whoever waits for its type. */
class Socket {
  readonly ws: WebSocket;
  private waiters = new Map<string, ((f: Json) => void)[]>();
  readonly closed: Promise<void>;
  constructor(token: string) {
    const base = svc.origin.replace("http", "ws");
    this.ws = new WebSocket(
      `${base}/zeyo-api/ws?room_code=${ROOM}&token=${token}`,
    );
    this.closed = new Promise((r) => this.ws.once("close", () => r()));
    this.ws.on("message", (data: Buffer) => {
      const frame = JSON.parse(data.toString());
      const list = this.waiters.get(frame.type);
      list?.shift()?.(frame.payload);
    });
  }
  next(type: string): Promise<Json> {
    return new Promise((resolve) => {
      const list = this.waiters.get(type) ?? [];
      list.push(resolve);
      this.waiters.set(type, list);
    });
  }
  /** Opens, says HELLO, answers the first state. */
  async hello(): Promise<Json> {
    const snapshot = this.next("STATE_SNAPSHOT");
    await new Promise((r) => this.ws.once("open", r));
    this.ws.send(
      JSON.stringify({ type: "HELLO", payload: { protocol_version: 2 } }),
    );
    return (await snapshot).snapshot as Json;
  }
}

function report(what: string, times: number[]): void {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(
      2,
    );
  console.log(
    `  ${what.padEnd(34)} p50 ${at(0.5).padStart(7)}  p95 ${at(0.95).padStart(7)}  max ${at(1).padStart(7)}  (${times.length} rounds, ms)`,
  );
}

try {
  const tokens: Record<string, string> = {};
  for (const id of PEOPLE)
    tokens[id] = (await signInAs(svc.origin, id)).access_token;
  const made = await testRoute(svc, "POST", "rooms", {
    code: ROOM,
    name: "Мир комнаты",
    host_id: "demo-anya",
    participant_ids: PEOPLE,
    video: { title: "Ролик", source_value: "/zeyo-media/clip-120s.webm" },
    queue: [
      { title: "Следом", source_value: "https://cdn.example.org/next.mp4" },
    ],
  });
  if (made.status !== 200) throw new Error(`room: ${made.status}`);
  const anya = tokens["demo-anya"];
  for (let i = 0; i < 200; i++) {
    await api(anya, "POST", `rooms/${ROOM}/messages`, {
      text: `Сообщение ${i}`,
      type: "user",
    });
  }
  console.log(`room world over loopback, ${rounds} rounds each:`);

  // Join: what the room screen needs before it can show the room.
  const mark = tokens["demo-mark"];
  const joinTimes: number[] = [];
  const firstState: number[] = [];
  for (let i = 0; i < rounds; i++) {
    await api(mark, "DELETE", `rooms/${ROOM}/participants/demo-mark`);
    const t0 = performance.now();
    await api(mark, "GET", `rooms/${ROOM}`);
    await api(mark, "POST", `rooms/${ROOM}/participants`, {
      display_name: "Марк",
    });
    const [, , , history] = await Promise.all([
      api(mark, "GET", `rooms/${ROOM}/current-film`),
      api(mark, "GET", `rooms/${ROOM}/queue`),
      api(mark, "GET", "users/me/blocks"),
      api(mark, "GET", `rooms/${ROOM}/messages`),
    ]);
    if (!Array.isArray(history) || history.length !== 200)
      throw new Error("history");
    const t1 = performance.now();
    const s = new Socket(mark);
    await s.hello();
    const t2 = performance.now();
    joinTimes.push(t1 - t0);
    firstState.push(t2 - t1);
    s.ws.close();
    await s.closed;
  }
  report("join: room + history fetched", joinTimes);
  report("join: socket open → first state", firstState);

  // Reconnect: every socket cut, the room changed meanwhile, a new socket catches up.
  const reconnect: number[] = [];
  let mismatches = 0;
  let held = new Socket(mark);
  await held.hello();
  for (let i = 0; i < rounds; i++) {
    await testRoute(svc, "POST", "faults", { drop_sockets: true });
    await held.closed;
    const before = (await api(anya, "GET", `rooms/${ROOM}/playback`)) as Json;
    await api(anya, "POST", `rooms/${ROOM}/playback`, {
      op: "seek",
      is_playing: i % 2 === 0,
      position_seconds: i,
      base_seq: before.seq,
      media_epoch: before.media_epoch,
      event_id: `reconnect-${i}`,
    });
    const t1 = performance.now();
    held = new Socket(mark);
    const snapshot = await held.hello();
    const t2 = performance.now();
    const truth = await api(mark, "GET", `rooms/${ROOM}/playback`);
    if (JSON.stringify(snapshot) !== JSON.stringify(truth)) mismatches++;
    reconnect.push(t2 - t1);
  }
  held.ws.close();
  report("reconnect: new socket → state", reconnect);
  console.log(
    `  reconnect: states unlike the service's  ${mismatches} of ${rounds}`,
  );

  // Fan-out: one message to every socket of the room.
  for (const n of [2, 4, 8]) {
    const sockets = PEOPLE.flatMap((id) => [tokens[id], tokens[id]])
      .slice(0, n)
      .map((t) => new Socket(t));
    await Promise.all(sockets.map((s) => s.hello()));
    const times: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const arrived = sockets.map((s) => s.next("ROOM_MESSAGE_CREATED"));
      const t0 = performance.now();
      await api(anya, "POST", `rooms/${ROOM}/messages`, {
        text: `Всем ${i}`,
        type: "user",
      });
      await Promise.all(arrived);
      times.push(performance.now() - t0);
    }
    report(`fan-out: message to ${n} sockets`, times);
    for (const s of sockets) s.ws.close();
    await Promise.all(sockets.map((s) => s.closed));
  }
} finally {
  await svc.stop();
}
