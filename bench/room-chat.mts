// The room chat's costs:
//   fold: the history folded into rows, polls, reactions, notes and the countdown, for 1,000 and
//     10,000 messages of a lively room (plain text, moments, reactions, polls, notes, countdowns);
//   fan-out: a message posted by one person until the row is on the other person's screen, in
//     Debian's Chromium against a stand-in running as its own process (p50/p95);
//   commit: from the channel frame's arrival to the new row in the page, with 2,000 rows held;
//   frames: the frame interval while 24 reactions fly over the video.
// Prints figures; it does not pass or fail. Needs the built interface (bash scripts/build-web.sh).
// Run: cd localservice && node --import tsx ../bench/room-chat.mts [rounds]
import path from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { chromium } from "../web/node_modules/playwright/index.mjs";
import { foldChat } from "../web/rooms/chat/chat-view.ts";
import { encoded } from "../web/rooms/chat/codec.ts";
import type { RoomMessage } from "../web/rooms/chat/records.ts";
import { startLocalService } from "../localservice/test-support/start.ts";
import { signInAs, testRoute } from "../localservice/test-support/session.ts";

const rounds = Number(process.argv[2] ?? 60);
const here = path.dirname(fileURLToPath(import.meta.url));

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const ms = (x: number) => x.toFixed(2);

// ---- fold

function history(n: number): RoomMessage[] {
  const users = ["u1", "u2", "u3", "u4", "host"];
  const out: RoomMessage[] = [];
  const start = Date.parse("2026-01-01T20:00:00Z");
  let polls: string[] = [];
  for (let i = 0; i < n; i++) {
    const user = users[i % users.length];
    const id = `m${i}`;
    const r = (i * 7919) % 100;
    let body: { text: string; wire_payload?: unknown };
    if (r < 55) body = { text: `сообщение номер ${i}` };
    else if (r < 65) body = encoded.moment(i % 5400, `момент ${i}`);
    else if (r < 80)
      body = encoded.messageReaction(`m${Math.max(0, i - 3)}`, "🔥");
    else if (r < 85) body = encoded.timedReaction(i % 5400, "❤️");
    else if (r < 88) {
      body = encoded.poll({ a: "c", q: "Что дальше?", o: ["А", "Б", "В"] });
      polls = [...polls.slice(-3), id];
    } else if (r < 95 && polls.length)
      body = encoded.poll({ a: "v", id: polls[i % polls.length], i: i % 3 });
    else if (r < 98)
      body = encoded.note({ a: "c", t: `заметка ${i}`, s: i % 5400 });
    else body = encoded.countdown(start + 60_000);
    out.push({
      id,
      user_id: user,
      display_name: `Имя ${user}`,
      avatar_url: null,
      type: "user",
      created_at: new Date(start + i * 1000).toISOString(),
      ...body,
    });
  }
  return out;
}

function benchFold(n: number): void {
  const h = history(n);
  const ctx = { ownerId: "host", now: Date.parse("2026-01-01T20:00:00Z") };
  for (let i = 0; i < 5; i++) foldChat(h, new Set(), ctx); // warm-up
  const times: number[] = [];
  const runs = n > 5000 ? 40 : 200;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    foldChat(h, new Set(["u4"]), ctx);
    times.push(performance.now() - t0);
  }
  console.log(
    `  ${String(n).padStart(6)} messages: median ${ms(quantile(times, 0.5))}  p95 ${ms(quantile(times, 0.95))}`,
  );
}

console.log("chat fold, fresh (no cache), in Node (ms):");
benchFold(1000);
benchFold(10000);

// ---- in the browser

const svc = await startLocalService({
  webDist: path.resolve(here, "../web/dist"),
});
const ROOM = "BENCHC";
const tokens: Record<string, string> = {};
for (const who of ["demo-anya", "demo-mark", "demo-liza", "demo-timur"]) {
  tokens[who] = (await signInAs(svc.origin, who)).access_token;
}
const senders = Object.keys(tokens).filter((w) => w !== "demo-mark");

async function api(
  who: string,
  method: string,
  p: string,
  body?: unknown,
): Promise<unknown> {
  const res = await fetch(`${svc.origin}/zeyo-api/${p}`, {
    method,
    headers: {
      authorization: `Bearer ${tokens[who]}`,
      "content-type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${p}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}
const say = (who: string, text: string) =>
  api(who, "POST", `rooms/${ROOM}/messages`, { text, type: "user" });

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
try {
  await testRoute(svc, "POST", "rooms", {
    code: ROOM,
    name: "Замер чата",
    host_id: "demo-anya",
    participant_ids: Object.keys(tokens),
    video: { source_value: "https://vk.com/video-1_2", title: "Клип" },
  });
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
    locale: "ru-RU",
  });
  await page.addInitScript((token: string) => {
    localStorage.setItem("zeyo.secure.auth_token", token);
    // The time each channel frame arrived, read when its row shows.
    const Native = WebSocket;
    (window as unknown as { __frameAt: number }).__frameAt = 0;
    window.WebSocket = class extends Native {
      constructor(url: string | URL, protocols?: string | string[]) {
        super(url, protocols);
        this.addEventListener("message", () => {
          (window as unknown as { __frameAt: number }).__frameAt =
            performance.now();
        });
      }
    } as typeof WebSocket;
  }, tokens["demo-mark"]);
  const seen = new Map<string, number>();
  const waiting = new Map<string, () => void>();
  await page.exposeFunction("__rowSeen", (text: string, commitMs: number) => {
    seen.set(text, commitMs);
    waiting.get(text)?.();
  });
  await page.goto(`${svc.origin}/room/${ROOM.toLowerCase()}`);
  await page
    .getByRole("status", { name: "На связи с комнатой" })
    .waitFor({ timeout: 60_000 });
  await page.evaluate(() => {
    const log = document.querySelector('[role="log"]')!;
    new MutationObserver((records) => {
      const at = performance.now();
      const w = window as unknown as {
        __frameAt: number;
        __rowSeen(t: string, ms: number): void;
      };
      for (const r of records)
        for (const n of r.addedNodes) {
          const t = (n as HTMLElement).querySelector?.(
            ".msg__text",
          )?.textContent;
          if (t?.startsWith("замер ")) w.__rowSeen(t, at - w.__frameAt);
        }
    }).observe(log, { childList: true, subtree: true });
  });

  async function roundTrip(text: string): Promise<number> {
    const shown = new Promise<void>((r) => waiting.set(text, r));
    const t0 = performance.now();
    await say(senders[0], text);
    await shown;
    return performance.now() - t0;
  }

  const fanOut: number[] = [];
  for (let i = 0; i < rounds; i++) fanOut.push(await roundTrip(`замер ${i}`));
  console.log(
    `message fan-out, POST → row on the other screen, ${rounds} rounds, ~${rounds} rows held (ms):`,
  );
  console.log(
    `  p50 ${ms(quantile(fanOut, 0.5))}  p95 ${ms(quantile(fanOut, 0.95))}`,
  );

  // 24 reactions in flight: each other person shows 6 at once and one more per 500 ms, so the
  // others send 6 each and then, a second later, 2 more each while the first still fly.
  const react = (who: string, n: number) =>
    Array.from({ length: n }, () =>
      api(who, "POST", `rooms/${ROOM}/messages`, {
        type: "user",
        ...encoded.timedReaction(0, "🎉"),
      }),
    );
  const others = senders.slice(0, 3);
  await Promise.all(others.flatMap((who) => react(who, 6)));
  await page.waitForTimeout(1000);
  await Promise.all(others.flatMap((who) => react(who, 2)));
  await page.waitForFunction(
    `document.querySelectorAll(".reaction-layer__flight").length >= 24`,
    null,
    {
      timeout: 5000,
    },
  );
  // As a string: the page gets the code exactly as written, without the loader's helpers.
  const frames = (await page.evaluate(`new Promise((resolve) => {
    const gaps = [];
    let last = performance.now();
    const flying = document.querySelectorAll(".reaction-layer__flight").length;
    const end = last + 700;
    function step(t) {
      gaps.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(step);
      else resolve({ gaps, flying });
    }
    requestAnimationFrame(step);
  })`)) as { gaps: number[]; flying: number };
  const mean = frames.gaps.reduce((a, b) => a + b, 0) / frames.gaps.length;
  console.log(
    `frames with ${frames.flying} reactions flying (at the start), 0.7 s (ms): mean ${ms(mean)}  p95 ${ms(quantile(frames.gaps, 0.95))}  max ${ms(Math.max(...frames.gaps))}`,
  );

  // Up to 2,000 rows held by the page, then the commit of each new one.
  const held = await page.locator(".msg").count();
  for (let i = held; i < 2000; i += 50) {
    await Promise.all(
      Array.from({ length: 50 }, (_, j) =>
        say(senders[(i + j) % senders.length], `заполнение ${i + j}`),
      ),
    );
  }
  await page.waitForFunction(
    () => document.querySelectorAll(".msg").length >= 2000,
    null,
    { timeout: 400_000 },
  );
  const commits: number[] = [];
  const trips: number[] = [];
  for (let i = 0; i < Math.min(rounds, 30); i++) {
    const text = `замер 2000-${i}`;
    trips.push(await roundTrip(text));
    commits.push(seen.get(text)!);
  }
  const rows = await page.locator(".msg").count();
  console.log(
    `with ${rows} rows held (ms): frame → row committed p50 ${ms(quantile(commits, 0.5))}  p95 ${ms(quantile(commits, 0.95))};`,
  );
  console.log(
    `  POST → row p50 ${ms(quantile(trips, 0.5))}  p95 ${ms(quantile(trips, 0.95))}`,
  );
} finally {
  await browser.close();
  await svc.stop();
}
