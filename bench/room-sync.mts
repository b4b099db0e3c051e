// Two viewers in one room, each in its own Chromium context, playing the generated 120 s clip:
//   drift: the gap between the two video elements over 60 s of play (p50/p95/max), both positions
//     read through video.currentTime and taken to one instant of the machine's clock;
//   corrections: seeks, plays and pauses the players made by themselves meanwhile, per minute;
//   pause: the host presses "Пауза" → the other element's `pause` event (p50/p95), and the part of
//     that until the state frame reaches the other page;
//   seek: the host presses "+10 с" / "−10 с" → the other element's `seeked` event (p50/p95);
//   settling: from the play press to the last moment the gap was above 50 ms;
//   and the drift again with the viewer's clock (Date.now) 7 s ahead.
// With `shell` as third argument the second viewer is the desktop shell (build/zeyo-desktop, driven through
// WebKitWebDriver as tests/e2e/shell_driver.py drives it, signed in through its keyring) instead of a second
// Chromium; the clock-ahead round is then left out. Both read the built page and play through their real players.
// Needs the built interface (bash scripts/build-web.sh) and the test clips (bash scripts/make-test-media.sh);
// for `shell` also the built shell, a display and a session bus:
//   cd localservice && dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1000x24' \
//     node --import tsx ../bench/room-sync.mts 60 10 shell
// Prints figures; it does not pass or fail.
// Run: cd localservice && node --import tsx ../bench/room-sync.mts [drift seconds] [pause rounds] [shell]
import { execFileSync, spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "../web/node_modules/playwright-core/index.mjs";
import { startLocalService } from "../localservice/test-support/start.ts";
import { signInAs, testRoute } from "../localservice/test-support/session.ts";

const driftSeconds = Number(process.argv[2] ?? 60);
const rounds = Number(process.argv[3] ?? 10);
const withShell = process.argv[4] === "shell";
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const webDist = path.join(root, "web/dist");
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

type Sample = { t: number; playing: boolean; at: number };
type Logged = [string, number][];

/** A viewer in the room: its video element read against the machine's clock, and what it did when. */
interface Viewer {
  sample(): Promise<Sample>;
  events(since: number): Promise<Logged>;
}

const SAMPLE = `const v = document.querySelector(".room-screen video");
  return v && { t: v.currentTime, playing: !v.paused, at: performance.timeOrigin + performance.now() };`;

const chromiumViewer = (page: Page): Viewer => ({
  sample: () => page.evaluate(`(() => { ${SAMPLE} })()`) as Promise<Sample>,
  events: (since) =>
    page.evaluate((s) => (window as unknown as { __log: Logged }).__log.filter(([, at]) => at >= s), since),
});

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

async function firstEventAfter(v: Viewer, name: string, since: number, timeoutMs = 10_000): Promise<number | null> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = (await v.events(since)).find(([n]) => n === name);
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
async function drift(hostPage: Page, other: Viewer) {
  const host = chromiumViewer(hostPage);
  const pressed = await press(hostPage, "Играть");
  const gaps: number[] = [];
  /** The last moment, after the press, when the gap was above 50 ms. */
  let unsettled = pressed;
  let from = 0;
  const end = Date.now() + (3 + driftSeconds) * 1000;
  while (Date.now() < end) {
    const [a, b] = await Promise.all([host.sample(), other.sample()]);
    const gap = Math.abs(a.t - (b.t + (a.at - b.at) / 1000)) * 1000;
    if (!(a.playing && b.playing) || gap > 50) unsettled = a.at;
    // The first 3 s are the start; the drift figure is of steady play.
    if (a.at - pressed >= 3000) {
      from ||= a.at;
      if (a.playing && b.playing) gaps.push(gap);
    }
    await new Promise((r) => setTimeout(r, 250));
  }
  const fixes = [...(await host.events(from)), ...(await other.events(from))].filter(
    ([n]) => n !== "seeked" && n !== "state",
  );
  return { gaps, perMinute: (fixes.length * 60) / driftSeconds, fixes, settledMs: unsettled - pressed };
}

const opened: (() => Promise<void> | void)[] = [];
try {
  await room("BENCH1");
  const anya = await viewer("demo-anya", "BENCH1", []);
  const mark = withShell
    ? await shellViewer((await signInAs(svc.origin, "demo-mark")).access_token, "BENCH1")
    : chromiumViewer(await viewer("demo-mark", "BENCH1", []));
  const plain = await drift(anya, mark);
  const second = withShell ? "the desktop shell" : "Chromium";
  console.log(`room sync, a Chromium viewer and ${second} on the 120 s MP4 clip over loopback (${driftSeconds} s of play; load ${os.loadavg()[0].toFixed(2)}):`);
  console.log(`  drift between the players (ms):           ${summary(plain.gaps)}`);
  console.log(`  gap within 50 ms for good, after the start: ${plain.settledMs.toFixed(0)} ms`);
  console.log(`  corrections in steady play:               ${plain.perMinute.toFixed(1)} per minute ${JSON.stringify(plain.fixes.map(([n]) => n))}`);

  const pauses: number[] = [];
  const wire: number[] = [];
  const seeks: number[] = [];
  /** Rounds that found the room playing again before its press (someone else started it). */
  let restarted = 0;
  for (let i = 0; i < rounds; i++) {
    const t0 = await press(anya, "Пауза");
    const hit = await firstEventAfter(mark, "pause", t0);
    if (hit !== null) pauses.push(hit - t0);
    const heard = (await mark.events(t0)).find(([n]) => n === "state");
    if (hit !== null && heard) wire.push(heard[1] - t0);
    await new Promise((r) => setTimeout(r, 600));
    const s0 = await press(anya, i % 2 ? "−10 с" : "+10 с");
    const landed = await firstEventAfter(mark, "seeked", s0);
    if (landed !== null) seeks.push(landed - s0);
    await new Promise((r) => setTimeout(r, 600));
    await press(anya, "Играть").catch(() => restarted++);
    await new Promise((r) => setTimeout(r, 1500));
  }
  await press(anya, "Пауза");

  console.log(`  pause pressed → other element paused (ms): ${summary(pauses)}  (${rounds - pauses.length} missed)`);
  console.log(`    of which pressed → state frame there (ms): ${summary(wire)}`);
  console.log(`  seek pressed → other element seeked (ms):  ${summary(seeks)}  (${rounds - seeks.length} missed)`);
  if (restarted) console.log(`  rounds that found the room playing before the play press: ${restarted}`);

  if (!withShell) {
    await room("BENCH2");
    const anya2 = await viewer("demo-anya", "BENCH2", []);
    const mark2 = chromiumViewer(await viewer("demo-mark", "BENCH2", [CLOCK_AHEAD]));
    const shifted = await drift(anya2, mark2);
    console.log(`  drift, viewer's clock 7 s ahead (ms):     ${summary(shifted.gaps)}`);
    console.log(`  gap within 50 ms for good, that clock:     ${shifted.settledMs.toFixed(0)} ms`);
    console.log(`  corrections with that clock:              ${shifted.perMinute.toFixed(1)} per minute`);
  }
} finally {
  for (const close of opened.reverse()) await close();
  await browser.close();
  await svc.stop();
}

// ---- the desktop shell as a viewer ------------------------------------------------------------------------

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/** The shell in a fresh home with a keyring of its own, signed in with `token`, in room `code`. */
async function shellViewer(token: string, code: string): Promise<Viewer> {
  const binary = path.join(root, "build/zeyo-desktop");
  if (!existsSync(binary)) throw new Error("room-sync: build the shell first (bash scripts/build-shell.sh)");
  const home = mkdtempSync(path.join(os.tmpdir(), "zeyo-bench-"));
  const dirs = { HOME: home, XDG_RUNTIME_DIR: `${home}/run`, XDG_DATA_HOME: `${home}/data`,
    XDG_CONFIG_HOME: `${home}/config`, XDG_CACHE_HOME: `${home}/cache` };
  mkdirSync(dirs.XDG_RUNTIME_DIR, { mode: 0o700 });
  const base: NodeJS.ProcessEnv = { ...process.env, ...dirs };
  delete base.GNOME_KEYRING_CONTROL;
  delete base.SSH_AUTH_SOCK;
  const [bus, busPid] = execFileSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"],
    { env: base }).toString().trim().split(/\s+/);
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: bus, ZEYO_DEV_SERVICE_ORIGIN: svc.origin };
  spawnSync("gnome-keyring-daemon", ["--unlock", "--components=secrets"], { input: "pw", env, stdio: ["pipe", "ignore", "ignore"] });
  const port = await freePort();
  const driver: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  opened.push(() => {
    driver.kill();
    process.kill(Number(busPid));
    rmSync(home, { recursive: true, force: true });
  });
  const wd = async (method: string, url: string, body?: unknown) => {
    const res = await fetch(`http://127.0.0.1:${port}${url}`, { method, headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const json = (await res.json()) as { value: unknown };
    if (!res.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  for (let i = 0; ; i++) {
    try { await wd("GET", "/status"); break; } catch (e) { if (i > 200) throw e; await new Promise((r) => setTimeout(r, 50)); }
  }
  const { sessionId } = (await wd("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary, args: ["--automation"] } } } })) as { sessionId: string };
  opened.push(() => wd("DELETE", `/session/${sessionId}`).then(() => undefined, () => undefined));
  const js = (script: string, ...args: unknown[]) => wd("POST", `/session/${sessionId}/execute/sync`, { script, args });
  const until = async (expression: string, timeoutMs: number) => {
    const end = Date.now() + timeoutMs;
    while (!(await js(`return (${expression});`).catch(() => false))) {
      if (Date.now() > end) throw new Error(`room-sync: the shell never showed ${expression}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  await until("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 90_000);
  await wd("POST", `/session/${sessionId}/execute/async`, {
    script: "const done = arguments[1]; window.__ZEYO_BRIDGE__.invoke('secure_set', {key: 'auth_token', value: arguments[0]}).then(done, done);",
    args: [token] });
  await js("location.reload()");
  await until("!!window.__ZEYO_BRIDGE__ && !document.body.innerText.includes('Войти с Яндекс ID')", 90_000);
  // A second start hands the invitation to the running copy, as the desktop does.
  spawnSync(binary, [`zeyo://join?code=${code.toLowerCase()}`], { env, timeout: 10_000 });
  await until("!!document.querySelector('.room-screen video') && !document.querySelector('.player-bar button')?.disabled", 90_000);
  await js(WATCH);
  return {
    sample: () => js(SAMPLE) as Promise<Sample>,
    events: async (since) => ((await js("return window.__log")) as Logged).filter(([, at]) => at >= since),
  };
}
