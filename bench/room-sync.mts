// Two viewers in one room, each in its own Chromium context, playing the generated 120 s clip:
//   drift: the gap between the two video elements over 60 s of play (p50/p95/max), both positions
//     read through video.currentTime and taken to one instant of the machine's clock;
//   corrections: seeks, plays and pauses the players made by themselves meanwhile, per minute;
//   pause: the host presses "Пауза" → the other element's `pause` event (p50/p95), and the part of
//     that until the state frame reaches the other page;
//   seek: the host presses "+10 с" / "−10 с" → the other element's `seeked` event (p50/p95);
//   settling: from the play press to the last moment the gap was above 50 ms;
//   and the drift again with the viewer's clock (Date.now) 7 s ahead.
// Needs the built interface (bash scripts/build-web.sh) and the test clips (bash scripts/make-test-media.sh).
// Prints figures; it does not pass or fail.
// Run: cd localservice && node --import tsx ../bench/room-sync.mts [drift seconds] [pause rounds]
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "../web/node_modules/playwright-core/index.mjs";
import { startLocalService } from "../localservice/test-support/start.ts";
import { signInAs, testRoute } from "../localservice/test-support/session.ts";

const driftSeconds = Number(process.argv[2] ?? 60);
const rounds = Number(process.argv[3] ?? 10);
const webDist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../web/dist");
if (!existsSync(path.join(webDist, "index.html"))) {
  console.error("room-sync: build the interface first (bash scripts/build-web.sh)");
  process.exit(1);
}

const svc = await startLocalService({ webDist });
const browser: Browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"],
});

const CLOCK_AHEAD = `(() => { const n = Date.now.bind(Date); Date.now = () => n() + 7000; })();`;

/** Counts what the element does and when, on the machine's clock (not the page's Date). */
const WATCH = `(() => {
  const log = [];
  window.__log = log;
  const at = () => performance.timeOrigin + performance.now();
  document.addEventListener("seeking", () => log.push(["seeking", at()]), true);
  document.addEventListener("seeked", () => log.push(["seeked", at()]), true);
  document.addEventListener("pause", () => log.push(["pause", at()]), true);
  document.addEventListener("play", () => log.push(["play", at()]), true);
  // When a room state reaches the page, to split the pause path into the wire and the page.
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (e) => {
        if (typeof e.data === "string" && e.data.includes("STATE_BROADCAST")) log.push(["state", at()]);
      });
    }
  };
})();`;

async function viewer(userId: string, code: string, scripts: string[]): Promise<Page> {
  const { access_token } = await signInAs(svc.origin, userId);
  const ctx = await browser.newContext({ locale: "ru-RU", viewport: { width: 1280, height: 800 } });
  await ctx.addInitScript(`localStorage.setItem("zeyo.secure.auth_token", ${JSON.stringify(access_token)});`);
  for (const s of [WATCH, ...scripts]) await ctx.addInitScript(s);
  const page = await ctx.newPage();
  await page.goto(`${svc.origin}/room/${code.toLowerCase()}`);
  await page.locator(".player-bar").getByRole("button", { name: "Играть" }).waitFor({ timeout: 60_000 });
  await page.waitForFunction(
    () => !document.querySelector<HTMLButtonElement>(".player-bar button")?.disabled,
    null,
    { timeout: 60_000 },
  );
  return page;
}

const sample = (page: Page) =>
  page.evaluate(() => {
    const v = document.querySelector("video")!;
    return { t: v.currentTime, playing: !v.paused, at: performance.timeOrigin + performance.now() };
  });

/** Presses a bar button from inside the page; answers when, on the machine's clock. */
const press = (page: Page, name: string) =>
  page.evaluate((label) => {
    const b = [...document.querySelectorAll<HTMLButtonElement>(".player-bar button")].find(
      (x) => x.textContent?.trim() === label,
    );
    if (!b || b.disabled) throw new Error(`no enabled button ${label}`);
    const at = performance.timeOrigin + performance.now();
    b.click();
    return at;
  }, name);

const events = (page: Page, since: number) =>
  page.evaluate((s) => (window as unknown as { __log: [string, number][] }).__log.filter(([, at]) => at >= s), since);

async function firstEventAfter(page: Page, name: string, since: number, timeoutMs = 10_000): Promise<number | null> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = (await events(page, since)).find(([n]) => n === name);
    if (hit) return hit[1];
    await new Promise((r) => setTimeout(r, 20));
  }
  return null;
}

function summary(values: number[], digits = 1): string {
  if (!values.length) return "no samples";
  const s = [...values].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(digits);
  return `p50 ${q(0.5)}  p95 ${q(0.95)}  max ${q(1)}  (n=${s.length})`;
}

async function room(code: string) {
  const { status, json } = await testRoute(svc, "POST", "rooms", {
    code,
    name: "Замер",
    host_id: "demo-anya",
    participant_ids: ["demo-mark"],
    video: { title: "Клип", source_value: "/zeyo-media/clip-120s.mp4" },
  });
  if (status >= 300) throw new Error(`room ${code}: ${status} ${JSON.stringify(json)}`);
}

/** Plays the room and measures the gap between the players and what they corrected by themselves. */
async function drift(host: Page, other: Page) {
  const pressed = await press(host, "Играть");
  const gaps: number[] = [];
  /** The last moment, after the press, when the gap was above 50 ms. */
  let unsettled = pressed;
  let from = 0;
  const end = Date.now() + (3 + driftSeconds) * 1000;
  while (Date.now() < end) {
    const [a, b] = await Promise.all([sample(host), sample(other)]);
    const gap = Math.abs(a.t - (b.t + (a.at - b.at) / 1000)) * 1000;
    if (!(a.playing && b.playing) || gap > 50) unsettled = a.at;
    // The first 3 s are the start; the drift figure is of steady play.
    if (a.at - pressed >= 3000) {
      from ||= a.at;
      if (a.playing && b.playing) gaps.push(gap);
    }
    await new Promise((r) => setTimeout(r, 250));
  }
  const fixes = [...(await events(host, from)), ...(await events(other, from))].filter(
    ([n]) => n !== "seeked" && n !== "state",
  );
  return { gaps, perMinute: (fixes.length * 60) / driftSeconds, fixes, settledMs: unsettled - pressed };
}

try {
  await room("BENCH1");
  const anya = await viewer("demo-anya", "BENCH1", []);
  const mark = await viewer("demo-mark", "BENCH1", []);
  const plain = await drift(anya, mark);

  const pauses: number[] = [];
  const wire: number[] = [];
  const seeks: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = await press(anya, "Пауза");
    const hit = await firstEventAfter(mark, "pause", t0);
    if (hit !== null) pauses.push(hit - t0);
    const heard = (await events(mark, t0)).find(([n]) => n === "state");
    if (hit !== null && heard) wire.push(heard[1] - t0);
    await new Promise((r) => setTimeout(r, 600));
    const s0 = await press(anya, i % 2 ? "−10 с" : "+10 с");
    const landed = await firstEventAfter(mark, "seeked", s0);
    if (landed !== null) seeks.push(landed - s0);
    await new Promise((r) => setTimeout(r, 600));
    await press(anya, "Играть");
    await new Promise((r) => setTimeout(r, 1500));
  }
  await press(anya, "Пауза");

  await room("BENCH2");
  const anya2 = await viewer("demo-anya", "BENCH2", []);
  const mark2 = await viewer("demo-mark", "BENCH2", [CLOCK_AHEAD]);
  const shifted = await drift(anya2, mark2);

  console.log(`room sync, two Chromium viewers on the 120 s MP4 clip over loopback (${driftSeconds} s of play):`);
  console.log(`  drift between the players (ms):           ${summary(plain.gaps)}`);
  console.log(`  gap within 50 ms for good, after the start: ${plain.settledMs.toFixed(0)} ms`);
  console.log(`  corrections in steady play:               ${plain.perMinute.toFixed(1)} per minute ${JSON.stringify(plain.fixes.map(([n]) => n))}`);
  console.log(`  pause pressed → other element paused (ms): ${summary(pauses)}  (${rounds - pauses.length} missed)`);
  console.log(`    of which pressed → state frame there (ms): ${summary(wire)}`);
  console.log(`  seek pressed → other element seeked (ms):  ${summary(seeks)}  (${rounds - seeks.length} missed)`);
  console.log(`  drift, viewer's clock 7 s ahead (ms):     ${summary(shifted.gaps)}`);
  console.log(`  gap within 50 ms for good, that clock:     ${shifted.settledMs.toFixed(0)} ms`);
  console.log(`  corrections with that clock:              ${shifted.perMinute.toFixed(1)} per minute`);
} finally {
  await browser.close();
  await svc.stop();
}
