import type { Browser, BrowserContext, Page } from '@playwright/test';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

// Two people watching one room: Аня hosts, Марк watches from another computer.

// Two browsers playing video on a shared machine: signing in alone can take a while.
test.describe.configure({ timeout: 180_000 });

// What the players hold each other to: the drift the room tolerates before it corrects a player.
const IN_STEP_PLAYING_S = 0.9;
// Paused, a player is put back once it is 0.35 s off; a little more covers reading both at once.
const IN_STEP_PAUSED_S = 0.4;

/** Марк's computer keeps its clock 7 s ahead: the room must not care. */
const CLOCK_AHEAD = `(() => {
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + 7000;
})();`;

/** This browser has no HLS of its own, so streams go through the library. */
const NO_NATIVE_HLS = `(() => {
  const can = HTMLMediaElement.prototype.canPlayType;
  HTMLMediaElement.prototype.canPlayType = function (type) {
    return /mpegurl/i.test(type) ? '' : can.call(this, type);
  };
})();`;

/** A browser that refuses to start media until the viewer really clicks somewhere. */
const NEEDS_A_CLICK = `(() => {
  let clicked = false;
  addEventListener('click', (e) => { if (e.isTrusted) clicked = true; }, true);
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (!clicked) return Promise.reject(new DOMException('no gesture yet', 'NotAllowedError'));
    return play.call(this);
  };
})();`;

async function person(browser: Browser, who: string, code: string, scripts: string[] = []) {
  const ctx: BrowserContext = await browser.newContext();
  for (const s of scripts) await ctx.addInitScript(s);
  const page = await ctx.newPage();
  await page.goto('/');
  // On a busy machine the frame can take longer than the helper waits for it.
  await signInAs(page, who).catch(() =>
    expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible({ timeout: 60_000 }),
  );
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.locator('.player-bar')).toBeVisible({ timeout: 30_000 });
  return { ctx, page };
}

const video = (page: Page) => page.locator('.player-host video');
const position = (page: Page) => video(page).evaluate((v: HTMLVideoElement) => v.currentTime);
const paused = (page: Page) => video(page).evaluate((v: HTMLVideoElement) => v.paused);
const bar = (page: Page) => page.locator('.player-bar');

async function room(service: Service, code: string, clip: string, extra: object = {}) {
  await service.control('POST', 'rooms', {
    code,
    name: 'Вместе',
    host_id: 'demo-anya',
    participant_ids: ['demo-mark'],
    video: { title: 'Клип', source_value: `/zeyo-media/${clip}` },
    ...extra,
  });
}

/** The host sets Марк's rights in the room. */
async function rights(service: Service, code: string, canPause: boolean) {
  const host = await signInOnService(service.origin, 'demo-anya');
  const res = await fetch(`${service.origin}/zeyo-api/rooms/${code}/participants/demo-mark/permissions`, {
    method: 'PATCH',
    headers: { authorization: `Bearer ${host.access_token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ can_seek: false, can_pause: canPause, can_change_video: false }),
  });
  expect(res.status).toBeLessThan(300);
}

/** Where a player is, and when that was read on the machine's clock (untouched by any shift). */
const sample = (page: Page) =>
  video(page).evaluate((v: HTMLVideoElement) => ({
    t: v.currentTime,
    playing: !v.paused,
    at: performance.timeOrigin + performance.now(),
  }));

/** How far apart the two players are, both positions taken to the same instant. */
async function gap(a: Page, b: Page): Promise<number> {
  const [x, y] = await Promise.all([sample(a), sample(b)]);
  const yAtX = y.playing ? y.t + (x.at - y.at) / 1000 : y.t;
  return Math.abs(x.t - yAtX);
}

test('the host starts, seeks and pauses, and the other player follows in step on MP4, WebM and HLS', async ({
  browser,
  service,
}) => {
  test.setTimeout(300_000);
  await room(service, 'SYNC1', 'clip-120s.mp4');
  const anya = await person(browser, 'Аня', 'SYNC1');
  const mark = await person(browser, 'Марк', 'SYNC1', [CLOCK_AHEAD, NO_NATIVE_HLS]);

  for (const [i, clip] of ['clip-120s.mp4', 'clip-120s.webm', 'hls-ts/index.m3u8'].entries()) {
    if (i > 0) await room(service, 'SYNC1', clip);
    for (const p of [anya.page, mark.page]) {
      // The new video, loaded and at its start.
      await expect(bar(p)).toContainText('0:00 / 2:00 · пауза', { timeout: 20_000 });
      await expect(bar(p).getByRole('button', { name: 'Играть' })).toBeEnabled();
    }
    await anya.page.locator('.player-bar').getByRole('button', { name: 'Играть' }).click();
    await expect(bar(mark.page)).toContainText('играет', { timeout: 10_000 });
    await anya.page.waitForTimeout(3000);
    expect(await paused(mark.page), clip).toBe(false);
    expect(await gap(anya.page, mark.page), `${clip}: in step while playing`).toBeLessThan(IN_STEP_PLAYING_S);
    if (i === 0) await snapshot(anya.page, 'room-playing');

    await anya.page.locator('.player-bar').getByRole('button', { name: '+10 с' }).click();
    await expect
      .poll(() => position(mark.page), { message: `${clip}: seek reached Марк` })
      .toBeGreaterThan(12);
    await anya.page.waitForTimeout(1500);
    expect(await gap(anya.page, mark.page), `${clip}: in step after the seek`).toBeLessThan(
      IN_STEP_PLAYING_S,
    );

    await anya.page.locator('.player-bar').getByRole('button', { name: 'Пауза' }).click();
    await expect.poll(() => paused(mark.page), { message: `${clip}: pause reached Марк` }).toBe(true);
    await anya.page.waitForTimeout(800);
    expect(await gap(anya.page, mark.page), `${clip}: in step while paused`).toBeLessThan(IN_STEP_PAUSED_S);
    await expect(bar(mark.page)).toContainText('пауза');
  }
  await anya.ctx.close();
  await mark.ctx.close();
});

test('a viewer without the pause right who pauses is told why and put back with the room', async ({
  browser,
  service,
}) => {
  await room(service, 'SYNC2', 'clip-120s.mp4');
  await rights(service, 'SYNC2', false);
  const anya = await person(browser, 'Аня', 'SYNC2');
  const mark = await person(browser, 'Марк', 'SYNC2');
  await expect(bar(anya.page).getByRole('button', { name: 'Играть' })).toBeEnabled({ timeout: 15_000 });
  await bar(anya.page).getByRole('button', { name: 'Играть' }).click();
  await expect(bar(mark.page).getByRole('button', { name: 'Пауза' })).toBeEnabled({ timeout: 10_000 });

  // From the bar: nothing is asked of the room.
  await bar(mark.page).getByRole('button', { name: 'Пауза' }).click();
  await expect(mark.page.getByRole('status').filter({ hasText: 'Ведущий не выдал' })).toHaveText(
    'Ведущий не выдал вам право на паузу и запуск — видео идёт как у всей комнаты.',
  );
  await mark.page.waitForTimeout(1000);
  expect(await paused(mark.page)).toBe(false);
  expect(await paused(anya.page)).toBe(false);

  // From the video's own controls: paused for a moment, then back with the room.
  await video(mark.page).evaluate((v: HTMLVideoElement) => v.pause());
  await expect.poll(() => paused(mark.page), { timeout: 5000 }).toBe(false);
  await mark.page.waitForTimeout(1500);
  expect(await gap(anya.page, mark.page)).toBeLessThan(IN_STEP_PLAYING_S);
  await snapshot(mark.page, 'room-no-right');

  // The host gives the right: now his pause is the room's.
  await rights(service, 'SYNC2', true);
  await expect(async () => {
    // Until his client hears of the new right, a press is still put back.
    const pause = bar(mark.page).getByRole('button', { name: 'Пауза' });
    if (await pause.isVisible()) await pause.click();
    await expect.poll(() => paused(anya.page), { timeout: 2000 }).toBe(true);
  }).toPass({ timeout: 15_000 });
  await anya.ctx.close();
  await mark.ctx.close();
});

test('a browser that will not start video by itself waits for a click, then joins the room in step', async ({
  browser,
  service,
}) => {
  await room(service, 'SYNC3', 'clip-120s.webm');
  const anya = await person(browser, 'Аня', 'SYNC3');
  await expect(bar(anya.page).getByRole('button', { name: 'Играть' })).toBeEnabled({ timeout: 15_000 });
  await bar(anya.page).getByRole('button', { name: 'Играть' }).click();

  const mark = await person(browser, 'Марк', 'SYNC3', [NEEDS_A_CLICK]);
  await expect(mark.page.getByRole('status').filter({ hasText: 'Нажмите' })).toHaveText(
    'Нажмите на плеер, чтобы видео пошло со звуком.',
  );
  expect(await paused(mark.page)).toBe(true);
  await expect(bar(mark.page)).toContainText('пауза');
  await mark.page.setViewportSize({ width: 800, height: 540 });
  await snapshot(mark.page, 'room-unlock-small');
  await mark.page.getByRole('button', { name: 'Включить видео' }).click();
  await expect.poll(() => paused(mark.page)).toBe(false);
  await expect(mark.page.getByRole('button', { name: 'Включить видео' })).toHaveCount(0);
  await mark.page.waitForTimeout(1500);
  expect(await gap(anya.page, mark.page)).toBeLessThan(IN_STEP_PLAYING_S);
  await anya.ctx.close();
  await mark.ctx.close();
});
