// Voice costs, with Debian's Chromium and fake microphones against the stand-in's voice server:
//   connect: the voice bar shown until it says it is connected (p50/p95, page reloads);
//   talk: Ё pressed on one side until the other side's received track carries energy (p50/p95);
//   cpu: the service process (which hosts the voice server) with 2 and then 4 open microphones
//     for 60 s each, as a share of one core;
//   size: the lazily loaded client library's chunk in web/dist, gzipped.
// Prints figures; it does not pass or fail. Needs the built interface (bash scripts/build-web.sh), and
// runs inside a network namespace with only loopback up (and a veth pair so Chromium counts as online):
//   cd localservice && unshare -n sh -c 'ip link set lo up && ip link add zv0 type veth peer name zv1 \
//     && ip link set zv0 up && ip link set zv1 up && node --import tsx ../bench/voice.mts [rounds] [seconds]'
import { readdirSync, readFileSync, mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import type { Browser, Page } from "../web/node_modules/playwright/index.mjs";
import { startService } from "../localservice/src/server.ts";
import { signInAs, testRoute } from "../localservice/test-support/session.ts";
import {
  harnessPage,
  launchWithMicrophone,
  tone,
  voiceToken,
} from "../web/e2e/voice-support.ts";

const rounds = Number(process.argv[2] ?? 10);
const seconds = Number(process.argv[3] ?? 60);
const here = path.dirname(fileURLToPath(import.meta.url));
const webDist = path.resolve(here, "../web/dist");

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const line = (what: string, xs: number[]) =>
  console.log(
    `${what}: p50 ${quantile(xs, 0.5).toFixed(0)} ms, p95 ${quantile(xs, 0.95).toFixed(0)} ms (n=${xs.length})`,
  );

const secret = "bench-voice";
const svc = await startService({
  host: "127.0.0.1",
  port: 0,
  dbPath: path.join(
    mkdtempSync(path.join(os.tmpdir(), "zeyo-bench-voice-")),
    "zeyo.sqlite",
  ),
  webDist,
  testSecret: secret,
  corsOrigins: [],
});
const service = {
  origin: svc.origin,
  secret,
  dbPath: "",
  stop: () => svc.close(),
};
const people = ["demo-anya", "demo-mark", "demo-liza", "demo-timur"];
const tokens = new Map<string, string>();
for (const id of people)
  tokens.set(id, (await signInAs(svc.origin, id)).access_token);
const room = async (code: string) => {
  const res = await testRoute(service, "POST", "rooms", {
    code,
    name: code,
    host_id: "demo-anya",
    participant_ids: people,
  });
  if (res.status !== 200) throw new Error(`room ${code}: ${res.status}`);
  return code;
};

const browsers: Browser[] = [];
async function uiPage(
  id: string,
  hz: number,
  code: string,
  reuse?: Browser,
): Promise<Page> {
  const browser = reuse ?? (await launchWithMicrophone(tone(hz)));
  if (!reuse) browsers.push(browser);
  const context = await browser.newContext({
    baseURL: svc.origin,
    viewport: { width: 1280, height: 800 },
  });
  await context.addInitScript((t) => {
    localStorage.setItem("zeyo.secure.auth_token", t);
    if (!localStorage.getItem("zeyo.voice"))
      localStorage.setItem("zeyo.voice", '{"mode":"pushToTalk"}');
    // When the bar appears and when it first says it is connected, on the page's own clock.
    const marks: Record<string, number> = {};
    (window as unknown as { voiceMarks: Record<string, number> }).voiceMarks =
      marks;
    new MutationObserver(() => {
      const bar = document.querySelector('section[aria-label="Говорилка"]');
      if (bar && marks.shown === undefined) marks.shown = performance.now();
      const text = bar?.querySelector('[role="status"]')?.textContent ?? "";
      if (
        marks.shown !== undefined &&
        marks.connected === undefined &&
        text === "Голос подключён"
      )
        marks.connected = performance.now();
    }).observe(document, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  }, tokens.get(id)!);
  const page = await context.newPage();
  await page.goto(`/room/${code.toLowerCase()}`);
  return page;
}

const connectedAfter = async (page: Page): Promise<number> => {
  await page.waitForFunction(
    () =>
      (window as unknown as { voiceMarks: { connected?: number } }).voiceMarks
        .connected !== undefined,
    null,
    { timeout: 60_000 },
  );
  return page.evaluate(() => {
    const m = (
      window as unknown as { voiceMarks: { shown: number; connected: number } }
    ).voiceMarks;
    return m.connected - m.shown;
  });
};

// ---- connect and talk, through the voice bar
{
  const code = await room("BVOICE1");
  const anya = await uiPage("demo-anya", 440, code);
  const mark = await uiPage("demo-mark", 660, code);
  const connects: number[] = [
    await connectedAfter(anya),
    await connectedAfter(mark),
  ];
  // Someone else entering the room with the voice already running there, on a fresh page each time.
  const liza = await launchWithMicrophone(tone(550));
  browsers.push(liza);
  let missed = 0;
  for (let i = 0; i < rounds; i++) {
    const page = await uiPage("demo-liza", 550, code, liza);
    try {
      connects.push(await connectedAfter(page));
    } catch {
      missed++; // not connected within the wait: counted, not hidden
    }
    await page.context().close();
  }
  line("voice bar shown → connected", connects);
  if (missed)
    console.log(
      `voice bar: ${missed} of ${rounds} entries not connected within 60 s`,
    );
  console.log(
    `load average while measuring: ${os
      .loadavg()
      .map((x) => x.toFixed(1))
      .join(" ")}`,
  );

  await Promise.all(browsers.splice(0).map((b) => b.close()));
}

// ---- talk: the microphone turned on (what Ё does) until the listener's received track carries
// energy, through the client library directly. The first turn publishes the track; later ones unmute it.
type Driver = {
  voice: {
    join(u: string, t: string): Promise<void>;
    mic(on: boolean): Promise<void>;
  };
};
async function harnessJoin(
  id: string,
  hz: number,
  code: string,
): Promise<Page> {
  const b = await launchWithMicrophone(tone(hz));
  browsers.push(b);
  const { page } = await harnessPage(b, service);
  const { url, token } = await voiceToken(
    service,
    { id, token: tokens.get(id)! },
    code,
  );
  const t0 = performance.now();
  await page.evaluate(
    ([u, t]) => (window as unknown as Driver).voice.join(u, t),
    [url, token],
  );
  joins.push(performance.now() - t0);
  return page;
}
const joins: number[] = [];
{
  const code = await room("BTALK");
  const speaker = await harnessJoin("demo-mark", 660, code);
  const listener = await harnessJoin("demo-anya", 440, code);
  // Every 2 ms: the time energy first showed since the last reset, in epoch ms.
  await listener.evaluate(() => {
    const w = window as unknown as {
      heardAt: number | null;
      voice: { peak(id: string): { db: number } | null };
    };
    w.heardAt = null;
    setInterval(() => {
      const p = w.voice.peak("demo-mark");
      if (p && p.db > -60 && w.heardAt === null)
        w.heardAt = performance.timeOrigin + performance.now();
    }, 2);
  });
  const talks: number[] = [];
  let first = 0;
  for (let i = 0; i <= rounds; i++) {
    await listener.evaluate(() => {
      (window as unknown as { heardAt: number | null }).heardAt = null;
    });
    const on = await speaker.evaluate(async () => {
      const t = performance.timeOrigin + performance.now();
      await (window as unknown as Driver).voice.mic(true);
      return t;
    });
    await listener.waitForFunction(
      () => (window as unknown as { heardAt: number | null }).heardAt !== null,
      null,
      {
        timeout: 15_000,
      },
    );
    const heard = await listener.evaluate(
      () => (window as unknown as { heardAt: number }).heardAt,
    );
    if (i === 0) first = heard - on;
    else talks.push(heard - on);
    await speaker.evaluate(() =>
      (window as unknown as Driver).voice.mic(false),
    );
    // Until the analyser has let go of the last sound.
    await listener.waitForFunction(
      () =>
        ((
          window as unknown as {
            voice: { peak(id: string): { db: number } | null };
          }
        ).voice.peak("demo-mark")?.db ?? -200) < -90,
      null,
      { timeout: 15_000 },
    );
  }
  line("client library connect (signalling, ICE, DTLS) alone", joins);
  console.log(
    `microphone on → listener hears energy, first time (publishes the track): ${first.toFixed(0)} ms`,
  );
  line("microphone on → listener hears energy, later times", talks);
  await Promise.all(browsers.splice(0).map((b) => b.close()));
}

// ---- the service's CPU with open microphones, through the client library directly
const cpuShare = async (mics: number): Promise<number> => {
  const code = await room(`BCPU${mics}`);
  for (let i = 0; i < mics; i++) {
    const b = await launchWithMicrophone(tone(440 + 110 * i));
    browsers.push(b);
    const { page } = await harnessPage(b, service);
    const { url, token } = await voiceToken(
      service,
      { id: people[i], token: tokens.get(people[i])! },
      code,
    );
    await page.evaluate(
      async ([u, t]) => {
        const v = (
          window as unknown as {
            voice: {
              join(u: string, t: string): Promise<void>;
              mic(on: boolean): Promise<void>;
            };
          }
        ).voice;
        await v.join(u, t);
        await v.mic(true);
      },
      [url, token],
    );
  }
  await new Promise((r) => setTimeout(r, 3000)); // let every copy find its listener
  const before = process.cpuUsage();
  const t0 = performance.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const used = process.cpuUsage(before);
  const share = (used.user + used.system) / 1000 / (performance.now() - t0);
  await Promise.all(browsers.splice(0).map((b) => b.close()));
  return share;
};
for (const mics of [2, 4]) {
  const share = await cpuShare(mics);
  console.log(
    `voice server CPU, ${mics} open microphones for ${seconds} s: ${(share * 100).toFixed(1)} % of one core`,
  );
}

// ---- the client library's chunk
const assets = path.join(webDist, "assets");
const chunk = readdirSync(assets).find((f) => /^livekit-client.*\.js$/.test(f));
if (chunk) {
  const raw = readFileSync(path.join(assets, chunk));
  console.log(
    `client library chunk ${chunk}: ${(raw.length / 1024).toFixed(0)} KiB, gzip ${(gzipSync(raw, { level: 9 }).length / 1024).toFixed(0)} KiB`,
  );
} else
  console.log(
    "client library chunk: not found in web/dist/assets (build the interface first)",
  );

await svc.close();
process.exit(0);
