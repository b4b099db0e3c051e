import http from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, Page } from '@playwright/test';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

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
  // The first report comes with readiness, before anything plays; the rest while it plays.
  const [first, ...states] = await p.named('state');
  expect([first.e.t, first.e.playing, Math.round(first.e.duration)]).toEqual([0, false, 120]);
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
  // Ready, its one report at readiness, and nothing since: nothing played or moved.
  expect((await p.heard()).map((h) => h.e.event)).toEqual(['bridge_ready', 'state']);
});

// In the room: the player host picks a player for the room's link; these check what is the players' own.

async function roomWith(service: Service, code: string, link: string) {
  await service.control('POST', 'rooms', {
    code,
    name: 'Плееры',
    host_id: 'demo-anya',
    participant_ids: ['demo-mark'],
    video: { title: 'Видео', source_value: link },
  });
}

async function enter(browser: Browser, who: string, code: string, initScript?: string) {
  const ctx = await browser.newContext();
  if (initScript) await ctx.addInitScript(initScript);
  const page = await ctx.newPage();
  const scripts: string[] = [];
  page.on('request', (r) => scripts.push(r.url()));
  await page.goto('/');
  await signInAs(page, who);
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
  const barText = page.locator('.player-bar__text');
  return { ctx, page, barText, loadedHls: () => scripts.some((u) => /\/assets\/hls[-.][^/]*\.js$/.test(u)) };
}

/** This browser has no HLS of its own (Chromium has), so the library must step in. */
const NO_NATIVE_HLS = `(() => {
  const can = HTMLMediaElement.prototype.canPlayType;
  HTMLMediaElement.prototype.canPlayType = function (type) {
    return /mpegurl/i.test(type) ? '' : can.call(this, type);
  };
})();`;

test('the page video plays files and HLS, and fetches the HLS library only for a stream it cannot play itself', async ({
  browser,
  service,
}) => {
  test.setTimeout(240_000);
  await roomWith(service, 'PLAY1', '/zeyo-media/clip-120s.webm');
  const anya = await enter(browser, 'Аня', 'PLAY1');
  const mark = await enter(browser, 'Марк', 'PLAY1', NO_NATIVE_HLS);
  const video = (p: Page) => p.locator('.player-host video');

  for (const clip of ['clip-120s.webm', 'clip-120s.mp4', 'hls-ts/index.m3u8']) {
    await roomWith(service, 'PLAY1', `/zeyo-media/${clip}`);
    for (const p of [anya, mark]) {
      await expect(p.barText).toHaveText('0:00 / 2:00 · пауза', { timeout: 20_000 });
      await expect(video(p.page)).toHaveJSProperty('controls', true);
    }
    await anya.page.getByRole('button', { name: 'Играть' }).click();
    for (const p of [anya, mark]) {
      await expect
        .poll(() => video(p.page).evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 30_000 })
        .toBeGreaterThan(1);
    }
    await anya.page.getByRole('button', { name: 'Пауза' }).click();
    await expect(mark.barText).toContainText('пауза');
    // Chromium plays HLS itself: Аня's page never asks for the library; Марк's only once a stream comes.
    expect([anya.loadedHls(), mark.loadedHls()]).toEqual([false, clip.endsWith('.m3u8')]);
  }
  // Марк's stream runs through the library: a media source, not the playlist address.
  expect(await video(mark.page).evaluate((v: HTMLVideoElement) => v.src.startsWith('blob:'))).toBe(true);
  expect(await video(anya.page).evaluate((v: HTMLVideoElement) => v.src)).toMatch(/index\.m3u8$/);
  await snapshot(anya.page, 'room-direct-player');
  await anya.ctx.close();
  await mark.ctx.close();
});

test('the official player: the service page in a frame, driven by the room, with the viewer’s own actions sent to the room', async ({
  browser,
  service,
}) => {
  test.setTimeout(240_000);
  await roomWith(service, 'PLAY2', 'https://www.youtube.com/watch?v=abc123');
  const anya = await enter(browser, 'Аня', 'PLAY2');
  const mark = await enter(browser, 'Марк', 'PLAY2');
  const frameOf = (p: Page) => p.frameLocator('iframe[title="Плеер"]');
  for (const p of [anya, mark]) {
    const src = new URL((await p.page.locator('iframe[title="Плеер"]').getAttribute('src'))!);
    expect([src.origin + src.pathname, src.searchParams.get('provider')]).toEqual([
      `${service.origin}/zeyo-embed/player.html`,
      'youtube',
    ]);
    expect(src.searchParams.get('src')).toMatch(/^https:\/\/www\.youtube\.com\/embed\/abc123\?/);
    await expect(p.barText).toHaveText('0:00 / 2:00 · пауза', { timeout: 20_000 });
  }
  await anya.page.getByRole('button', { name: 'Играть' }).click();
  await expect(mark.barText).toContainText('играет');
  await expect
    .poll(() =>
      frameOf(mark.page)
        .locator('video')
        .evaluate((v: HTMLVideoElement) => v.currentTime),
    )
    .toBeGreaterThan(1);

  // Марк pauses on the provider's own controls: the room hears it and Аня's player stops too.
  await frameOf(mark.page)
    .locator('video')
    .evaluate((v: HTMLVideoElement) => v.pause());
  await expect(anya.barText).toContainText('пауза');
  await expect
    .poll(() =>
      frameOf(anya.page)
        .locator('video')
        .evaluate((v: HTMLVideoElement) => v.paused),
    )
    .toBe(true);
  await snapshot(anya.page, 'room-official-player');
  await anya.page.setViewportSize({ width: 800, height: 540 });
  await snapshot(anya.page, 'room-official-player-small');
  await anya.ctx.close();
  await mark.ctx.close();
});

test('the official page’s errors reach the notice line; its malformed messages change nothing', async ({
  browser,
  service,
}) => {
  await roomWith(service, 'PLAY3', 'https://rutube.ru/video/abcdef/');
  await service.control('POST', 'embed', { mode: 'provider_error' });
  const { page, ctx } = await enter(browser, 'Аня', 'PLAY3');
  await expect(page.locator('.player-host__notice')).toHaveText(
    'Плеер сообщил об ошибке: видео недоступно у видеосервиса.',
  );

  // A new video is a new frame, which opens the page as the switch now says.
  await service.control('POST', 'embed', { mode: 'malformed' });
  await roomWith(service, 'PLAY3', 'https://rutube.ru/video/ghijkl/');
  const bar = page.locator('.player-bar__text');
  await expect(bar).toHaveText('0:00 / 2:00 · пауза', { timeout: 20_000 });
  await page.getByRole('button', { name: 'Играть' }).click();
  await expect(bar).toContainText('играет');
  // Malformed reports (a negative time among them) keep arriving; the bar keeps counting forward.
  await expect(bar).toContainText('0:03', { timeout: 10_000 });
  await expect(page.locator('.player-host__notice')).toHaveCount(0);
  await ctx.close();
});

test('a frame of another origin in the room page changes nothing with its messages', async ({
  browser,
  service,
}) => {
  test.setTimeout(180_000);
  await roomWith(service, 'PLAY4', 'https://www.youtube.com/watch?v=xyz789');
  const anya = await enter(browser, 'Аня', 'PLAY4');
  const mark = await enter(browser, 'Марк', 'PLAY4');
  await expect(anya.barText).toHaveText('0:00 / 2:00 · пауза', { timeout: 20_000 });
  await anya.page.getByRole('button', { name: 'Играть' }).click();
  await expect(mark.barText).toContainText('играет');

  // It pretends to be the player (a viewer's pause, a seek, a state) and commands the real one.
  const hostile = await hostileServer(`<!doctype html><script>
    setInterval(() => {
      const fake = (e) => parent.postMessage({ __zeyoEmbed: { type: 'event', origin: 'user', playing: false, duration: 120, ...e } }, '*');
      fake({ event: 'pause', t: 5 });
      fake({ event: 'seeked', t: 100 });
      parent.postMessage({ __zeyoEmbed: { type: 'state', t: 100, playing: false, duration: 120 } }, '*');
      for (let i = 0; i < parent.frames.length; i++) {
        parent.frames[i].postMessage({ __zeyoCmd: { cmd: 'pause' } }, '*');
      }
    }, 100);
  </script>`);
  await mark.page.evaluate((origin) => {
    const w = window as unknown as { hostileHeard: number };
    w.hostileHeard = 0;
    addEventListener('message', (m) => void (m.origin === origin && w.hostileHeard++));
  }, hostile.origin);
  await mark.page.evaluate((src) => {
    const f = document.createElement('iframe');
    f.src = src;
    f.style.display = 'none';
    document.body.append(f);
  }, `${hostile.origin}/`);
  await expect(mark.page.locator(`iframe[src^="${hostile.origin}"]`)).toHaveCount(1);
  await mark.page.waitForTimeout(3000);
  // It did speak: the page got its messages, and went on regardless.
  expect(
    await mark.page.evaluate(() => (window as unknown as { hostileHeard: number }).hostileHeard),
  ).toBeGreaterThan(10);
  for (const p of [anya, mark]) {
    await expect(p.barText).toContainText('играет');
    expect(
      await p.page
        .frameLocator('iframe[title="Плеер"]')
        .locator('video')
        .evaluate((v: HTMLVideoElement) => [v.paused, v.currentTime > 2 && v.currentTime < 30]),
    ).toEqual([false, true]);
  }
  await expect(mark.page.locator('.player-host__notice')).toHaveCount(0);
  await hostile.close();
  await anya.ctx.close();
  await mark.ctx.close();
});
