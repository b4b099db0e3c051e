import http from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from '@playwright/test';
import { expect, test, type Service } from './fixtures';

// The service's player page as a framing page meets it: the protocol, the test switches, and who may
// frame or command it. The harness is served at the stand-in's own origin (one of the allowed parents).

const YT = 'https://www.youtube.com/embed/abc123?playsinline=1&rel=0&enablejsapi=1';
const playerAddress = (origin: string, src = YT) =>
  `${origin}/zeyo-embed/player.html?provider=youtube&src=${encodeURIComponent(src)}`;

interface Heard {
  origin: string;
  fromPlayer: boolean;
  e: {
    type: string;
    event: string;
    origin: string;
    t: number;
    playing: boolean;
    duration: number;
    detail?: string;
  };
  at: number;
}

const HARNESS = `<!doctype html><meta charset="utf-8"><body style="margin:0;background:#000">
<iframe id="player" allow="autoplay" style="width:640px;height:360px;border:0"></iframe>
<script>
  window.heard = [];
  const frame = document.getElementById('player');
  window.addEventListener('message', (m) => {
    const e = m.data && m.data.__zeyoEmbed;
    if (e !== undefined) window.heard.push({ origin: m.origin, fromPlayer: m.source === frame.contentWindow, e, at: Date.now() });
  });
  window.send = (cmd) => frame.contentWindow.postMessage({ __zeyoCmd: cmd }, location.origin);
  window.openPlayer = (src) => { frame.src = src; };
</script>`;

async function openHarness(page: Page, service: Service, src = playerAddress(service.origin)) {
  await page.route(`${service.origin}/__players-harness`, (route) =>
    route.fulfill({ contentType: 'text/html', body: HARNESS }),
  );
  await page.goto(`${service.origin}/__players-harness`);
  await page.evaluate((s) => (window as unknown as { openPlayer(s: string): void }).openPlayer(s), src);
  const heard = () => page.evaluate(() => (window as unknown as { heard: Heard[] }).heard);
  const named = async (name: string) => (await heard()).filter((h) => h.e.event === name);
  const send = (cmd: unknown) =>
    page.evaluate((c) => (window as unknown as { send(c: unknown): void }).send(c), cmd);
  const video = page.frameLocator('#player').locator('video');
  return { heard, named, send, video };
}

test.afterEach(async ({ service }) => {
  await service.control('POST', 'embed', { mode: 'normal' });
});

test('the player page plays a local clip on command and tells commands from the viewer', async ({
  page,
  service,
}) => {
  const p = await openHarness(page, service);
  await expect.poll(async () => (await p.named('bridge_ready')).length).toBe(1);
  const [ready] = await p.named('bridge_ready');
  expect(ready.origin).toBe(service.origin);
  expect(ready.fromPlayer).toBe(true);
  expect(ready.e.duration).toBeCloseTo(120, 0);

  await p.send({ cmd: 'play' });
  await expect.poll(async () => (await p.named('play')).map((h) => h.e.origin)).toEqual(['remote']);
  // State reports keep coming while it plays, never more than 400 ms apart, with a growing position.
  await expect.poll(async () => (await p.named('state')).length, { timeout: 5000 }).toBeGreaterThan(6);
  const states = await p.named('state');
  const gaps = states.slice(1).map((h, i) => h.at - states[i].at);
  expect(Math.max(...gaps.slice(1))).toBeLessThanOrEqual(400 + 100); // timer slack on a busy machine
  expect(states.at(-1)!.e.t).toBeGreaterThan(states[0].e.t);
  expect(states.every((h) => h.e.playing)).toBe(true);

  await p.send({ cmd: 'seek', t: 60 });
  await expect
    .poll(async () => (await p.named('seeked')).map((h) => [h.e.origin, Math.round(h.e.t)]))
    .toEqual([['remote', 60]]);
  await p.send({ cmd: 'applystate', t: 30, playing: false });
  await expect.poll(async () => (await p.named('pause')).map((h) => h.e.origin)).toEqual(['remote']);
  await expect
    .poll(async () => (await p.named('seeked')).map((h) => h.e.origin))
    .toEqual(['remote', 'remote']);

  // The viewer's own actions on the page's video.
  await p.video.evaluate((v: HTMLVideoElement) => void v.play());
  await expect.poll(async () => (await p.named('play')).map((h) => h.e.origin)).toEqual(['remote', 'user']);
  await p.video.evaluate((v: HTMLVideoElement) => (v.currentTime = 90));
  await expect
    .poll(async () => (await p.named('seeked')).map((h) => h.e.origin))
    .toEqual(['remote', 'remote', 'user']);
  await p.video.evaluate((v: HTMLVideoElement) => v.pause());
  await expect.poll(async () => (await p.named('pause')).map((h) => h.e.origin)).toEqual(['remote', 'user']);
});

test('the player page follows its test switches', async ({ page, service }) => {
  await service.control('POST', 'embed', { mode: 'provider_error' });
  let p = await openHarness(page, service);
  await expect
    .poll(async () => (await p.named('provider_error')).map((h) => h.e.detail))
    .toEqual(['видео недоступно у видеосервиса']);

  await service.control('POST', 'embed', { mode: 'never_ready' });
  p = await openHarness(page, service);
  await expect.poll(() => p.video.evaluate((v: HTMLVideoElement) => v.readyState)).toBeGreaterThanOrEqual(1);
  await p.send({ cmd: 'play' });
  await page.waitForTimeout(1500);
  expect(await p.heard()).toEqual([]);
  expect(await p.video.evaluate((v: HTMLVideoElement) => v.paused)).toBe(true);

  await service.control('POST', 'embed', { mode: 'late_ready', ready_delay_ms: 2000 });
  p = await openHarness(page, service);
  const loaded = Date.now();
  await expect.poll(async () => (await p.named('bridge_ready')).length, { timeout: 10_000 }).toBe(1);
  expect((await p.named('bridge_ready'))[0].at - loaded).toBeGreaterThanOrEqual(2000);

  await service.control('POST', 'embed', { mode: 'malformed' });
  p = await openHarness(page, service);
  await expect.poll(async () => (await p.named('bridge_ready')).length).toBe(1);
  await p.send({ cmd: 'play' });
  await expect
    .poll(async () => (await p.heard()).filter((h) => typeof h.e !== 'object' || h.e.type === 'bogus').length)
    .toBeGreaterThan(0);
  expect((await p.named('state')).length).toBeGreaterThan(0);
});

/** A page on a second loopback address: another origin, as a hostile site would be. */
async function hostileServer(body: string): Promise<{ origin: string; close(): Promise<void> }> {
  const server = http.createServer((_req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.2', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.2:${port}`,
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

test('another site can neither frame the player page nor command it', async ({ page, service }) => {
  // Framed by another origin: the page's frame-ancestors refuses to show it.
  const framing = await hostileServer(
    `<!doctype html><iframe id="player" src="${playerAddress(service.origin)}"></iframe>`,
  );
  const answered = page.waitForResponse((r) => r.url().includes('/zeyo-embed/player.html'));
  await page.goto(`${framing.origin}/`);
  expect((await answered).status()).toBe(200);
  // Chromium puts its error page in place of a refused frame.
  await expect.poll(() => page.frames().map((f) => f.url())).toContain('chrome-error://chromewebdata/');
  await expect(page.frameLocator('#player').locator('video')).toHaveCount(0);
  await framing.close();

  // A frame of another origin inside an allowed parent posts commands to the player: ignored.
  const p = await openHarness(page, service);
  await expect.poll(async () => (await p.named('bridge_ready')).length).toBe(1);
  // (A page the test itself serves counts as public to Chromium, which then blocks loopback frames in it;
  // a data: frame is just as foreign: an opaque origin.)
  const hostile = `<script>
    setInterval(() => {
      const player = parent.frames[0];
      player.postMessage({ __zeyoCmd: { cmd: 'play' } }, '*');
      player.postMessage({ __zeyoCmd: { cmd: 'seek', t: 100 } }, '*');
    }, 100);
  </script>`;
  await page.evaluate((html) => {
    const f = document.createElement('iframe');
    f.src = `data:text/html,${encodeURIComponent(html)}`;
    document.body.append(f);
  }, hostile);
  await page.waitForTimeout(1500);
  expect(await p.video.evaluate((v: HTMLVideoElement) => [v.paused, v.currentTime])).toEqual([true, 0]);
  expect((await p.heard()).map((h) => h.e.event)).toEqual(['bridge_ready']);
});
