// Time for a pause to reach a second client over loopback: A posts the change, B's room socket gets
// the STATE_BROADCAST. The stand-in runs as its own process, as for the client.
// Run: cd localservice && node --import tsx ../bench/room-pause-latency.mts [rounds]
import { performance } from "node:perf_hooks";
import { WebSocket } from "../localservice/node_modules/ws/wrapper.mjs";
import { startLocalService } from "../localservice/test-support/start.ts";
import { signInAs } from "../localservice/test-support/session.ts";

const rounds = Number(process.argv[2] ?? 200);
const svc = await startLocalService();

const signIn = async (userId: string): Promise<string> =>
  (await signInAs(svc.origin, userId)).access_token;

async function post(path: string, body: unknown, token?: string) {
  const headers: Record<string, string> = {
    "content-type": "application/json",
  };
  if (token) headers.authorization = `Bearer ${token}`;
  const res = await fetch(`${svc.origin}/zeyo-api/${path}`, {
    method: "POST",
    headers,
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

try {
  const anya = await signIn("demo-anya");
  const mark = await signIn("demo-mark");
  await post("rooms/VMESTE/participants", { display_name: "Марк" }, mark);
  const ws = new WebSocket(
    `${svc.origin.replace("http", "ws")}/zeyo-api/ws?room_code=VMESTE&token=${mark}`,
  );
  let waiting: ((seq: number) => void) | null = null;
  let seq = 0;
  await new Promise<void>((resolve) => {
    ws.on("message", (data: Buffer) => {
      const f = JSON.parse(data.toString());
      if (f.type === "STATE_SNAPSHOT") {
        seq = f.payload.snapshot.seq;
        resolve();
      }
      if (f.type === "STATE_BROADCAST") waiting?.(f.payload.snapshot.seq);
    });
    ws.on("open", () =>
      ws.send(
        JSON.stringify({ type: "HELLO", payload: { protocol_version: 2 } }),
      ),
    );
  });
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const arrived = new Promise<number>((resolve) => (waiting = resolve));
    const t0 = performance.now();
    const body = {
      op: i % 2 ? "play" : "pause",
      is_playing: i % 2 === 1,
      position_seconds: i,
      base_seq: seq,
      media_epoch: 0,
    };
    void post("rooms/VMESTE/playback", body, anya);
    seq = await arrived;
    times.push(performance.now() - t0);
  }
  ws.close();
  times.sort((a, b) => a - b);
  const at = (q: number) =>
    times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
  console.log(
    `pause/play reaching a second client over loopback, ${rounds} rounds (ms):`,
  );
  console.log(
    `  median ${at(0.5)}  p95 ${at(0.95)}  p99 ${at(0.99)}  min ${at(0)}  max ${at(1)}`,
  );
} finally {
  await svc.stop();
}
