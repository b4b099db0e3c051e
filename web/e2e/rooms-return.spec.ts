import type { Browser, Page } from '@playwright/test';
import { signInAs } from '../../localservice/test-support/session.ts';
import { expect, snapshot, test, type Service } from './fixtures';

// Coming back into a room and the room's failures as a person sees them: a reload of the room's
// address, a list that cannot load, a room error, and a voice bar that cannot connect in a narrow window.

test.describe.configure({ timeout: 180_000 });

/** Аня, signed in through the service, in a page of her own of the given width. */
async function anya(browser: Browser, service: Service, width = 1280, scripts: string[] = []): Promise<Page> {
  const { access_token: token } = await signInAs(service.origin, 'demo-anya');
  const ctx = await browser.newContext({ viewport: { width, height: 800 } });
  await ctx.addInitScript((t) => {
    if (!localStorage.getItem('zeyo.secure.auth_token')) localStorage.setItem('zeyo.secure.auth_token', t);
  }, token);
  for (const s of scripts) await ctx.addInitScript(s);
  return ctx.newPage();
}

const inRoom = (page: Page) =>
  expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 60_000 });

async function room(service: Service, code: string): Promise<void> {
  await service.control('POST', 'rooms', { code, name: 'Вечер у Ани', host_id: 'demo-anya' });
}

test('a reload of the room’s address comes back into the room, and leaving takes the address back', async ({
  browser,
  service,
}) => {
  await room(service, 'BACK1');
  const page = await anya(browser, service);
  await page.goto('/room/back1');
  await inRoom(page);
  await expect(page).toHaveURL(/\/room\/BACK1$/);

  await page.reload();
  await inRoom(page);
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Вечер у Ани');
  await expect(page).toHaveURL(/\/room\/BACK1$/);

  await page.getByRole('button', { name: 'Назад' }).click();
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Комнаты');
  await expect(page).toHaveURL(/\/app$/);
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Комнаты');
  await page.context().close();
});

test('a list that cannot load shows the offline picture, and a room error shows once', async ({
  browser,
  service,
}) => {
  await room(service, 'FAIL1');
  const page = await anya(browser, service);
  await page.route('**/zeyo-api/rooms/public?*', (r) =>
    r.fulfill({ status: 500, json: { detail: 'База спит' } }),
  );
  await page.goto('/app');
  await expect(page.getByText('Не удалось загрузить комнаты')).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('.zeyo-empty__picture')).toHaveAttribute('src', /offline/);
  await snapshot(page, 'rooms-list-failed');

  await page.route('**/zeyo-api/rooms/FAIL1/messages', (r) =>
    r.request().method() === 'POST' ? r.fulfill({ status: 500, json: {} }) : r.fallback(),
  );
  await page.goto('/room/fail1');
  await inRoom(page);
  const box = page.locator('.chat-composer__box');
  await box.fill('Привет');
  await box.press('Enter');
  const error = page.getByText(/^Не удалось отправить сообщение\./);
  await expect(error).toHaveCount(1);
  await expect(page.locator('.chat-panel').getByRole('alert')).toBeVisible();
  await snapshot(page, 'room-screen-error');
  await page.context().close();
});

/** Notes whether the «Сервер не отвечает» banner ever showed. */
const WATCH_DOWN = `window.serverDownSeen = false;
new MutationObserver(() => {
  if (document.querySelector('.net-banner--down')) window.serverDownSeen = true;
}).observe(document, { subtree: true, childList: true });`;

/** Nothing of the element's text is cut off: it fits its box both ways. */
const uncut = (page: Page, selector: string) =>
  page
    .locator(selector)
    .evaluate((el) => el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight);

test('a voice bar that cannot connect says why in full in a narrow window, and offers a retry only where it helps', async ({
  browser,
  service,
}) => {
  await room(service, 'VOIC1');
  // 503 from the token route: voice is away for now, so trying again is offered.
  const page = await anya(browser, service, 900, [WATCH_DOWN]);
  await page.route('**/zeyo-api/rooms/VOIC1/voice-token', (r) => r.fulfill({ status: 503, json: {} }));
  await page.goto('/room/voic1');
  await inRoom(page);
  const bar = page.getByRole('region', { name: 'Говорилка' });
  const sentence = 'Не удалось подключить голос. Говорилка сейчас недоступна — попробуйте чуть позже.';
  await expect(bar.getByRole('status')).toHaveText(sentence, { timeout: 30_000 });
  expect(await uncut(page, '.voice-bar__status')).toBe(true);
  await expect(bar.getByRole('button', { name: 'Повторить' })).toBeVisible();
  // The service answered: nothing ever said it was down, not even for a moment.
  expect(await page.evaluate(() => (window as { serverDownSeen?: boolean }).serverDownSeen)).toBe(false);
  await snapshot(page, 'voice-bar-503-narrow');
  await page.context().close();

  // Without WebRTC another try cannot go differently.
  const bare = await anya(browser, service, 900, ['delete window.RTCPeerConnection;']);
  await bare.goto('/room/voic1');
  await inRoom(bare);
  const bareBar = bare.getByRole('region', { name: 'Говорилка' });
  await expect(bareBar.getByRole('status')).toHaveText(
    /^Не удалось подключить голос\. Здесь голос недоступен/,
    {
      timeout: 30_000,
    },
  );
  expect(await uncut(bare, '.voice-bar__status')).toBe(true);
  await expect(bareBar.getByRole('button', { name: 'Повторить' })).toHaveCount(0);
  await snapshot(bare, 'voice-bar-no-webrtc-narrow');
  await bare.context().close();
});
