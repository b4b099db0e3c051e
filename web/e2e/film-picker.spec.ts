import type { Browser, Page } from '@playwright/test';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, snapshot, test, type Service } from './fixtures';

// The film picker from the room header, with two people in the room: one search for quick typing,
// a picked catalogue entry registered once, and the film shown to both.

// Two people and a room on a busy machine take a while to set up.
test.describe.configure({ timeout: 180_000 });

const clip = (name: string, title: string) => ({ source_value: `/zeyo-media/${name}`, title });

/** One person's own browser in the room, signed in through the service beside the interface (quicker than
 * the sign-in screens, which their own tests cover). */
async function enter(browser: Browser, service: Service, userId: string, code: string): Promise<Page> {
  const { access_token } = await signInOnService(service.origin, userId);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((token) => {
    if (!localStorage.getItem('zeyo.secure.auth_token'))
      localStorage.setItem('zeyo.secure.auth_token', token);
  }, access_token);
  const page = await context.newPage();
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
  await expect(page.locator('[inert]')).toHaveCount(0, { timeout: 30_000 });
  return page;
}

/** The catalogue calls a page makes: the query of every search, the body of every registration. */
function watchCatalogue(page: Page) {
  const seen = { searches: [] as string[], registrations: [] as unknown[] };
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.pathname.endsWith('/zeyo-api/search')) seen.searches.push(url.searchParams.get('q') ?? '');
    if (url.pathname.endsWith('/zeyo-api/films') && r.method() === 'POST')
      seen.registrations.push(r.postDataJSON());
  });
  return seen;
}

/** At least so many hits show, and every one has its poster loaded as a real picture (no icon fallback). */
async function expectRealPosters(picker: ReturnType<Page['getByRole']>, atLeast: number) {
  const rows = picker.locator('.film-picker__hit');
  await expect.poll(() => rows.count()).toBeGreaterThanOrEqual(atLeast);
  await expect
    .poll(() =>
      rows.evaluateAll((all) =>
        all.every((row) => {
          const img = row.querySelector('img');
          return img !== null && img.complete && img.naturalWidth > 0;
        }),
      ),
    )
    .toBe(true);
}

test('the host picks an unregistered film once and both people see it', async ({ browser, service }) => {
  await service.control('POST', 'rooms', {
    code: 'FILMPK',
    name: 'Кино',
    host_id: 'demo-anya',
    video: clip('clip-120s.mp4', 'Домашнее видео'),
  });
  const anya = await enter(browser, service, 'demo-anya', 'FILMPK');
  const mark = await enter(browser, service, 'demo-mark', 'FILMPK');
  const calls = watchCatalogue(anya);

  await anya.getByRole('button', { name: 'Указать фильм' }).click();
  const picker = anya.getByRole('dialog', { name: 'Какой это фильм?' });
  const field = picker.getByRole('textbox', { name: 'Поиск фильма' });
  await expect(field).toBeFocused();
  await expect(picker.getByText('Начни вводить название — покажем проекты из каталога TMDB.')).toBeVisible();

  // A broad query first, to see pictures for every hit.
  await field.pressSequentially('а', { delay: 40 });
  await expectRealPosters(picker, 15);
  await snapshot(anya, 'film-picker-results');

  // Three quick letters make one search; the room's own keys (А is F on a Russian keyboard) stay quiet.
  await field.fill('');
  calls.searches.length = 0;
  await field.pressSequentially('мая', { delay: 60 });
  const hit = picker.getByRole('button', { name: /Маяк на краю карты/ });
  await expect(hit).toBeVisible();
  await anya.waitForTimeout(500);
  expect(calls.searches).toEqual(['мая']);
  await expect(anya.locator('.room-screen--cinema')).toHaveCount(0);

  await hit.click();
  await expect(picker).toBeHidden();
  for (const page of [anya, mark]) {
    await expect(page.locator('.room-header__film-title')).toHaveText('Маяк на краю карты');
  }
  expect(calls.registrations).toEqual([expect.objectContaining({ tmdb_id: 102, media_type: 'movie' })]);
  await snapshot(mark, 'film-picker-chip-guest');

  // Escape closes the picker and nothing else: the room stays open.
  await anya.getByRole('button', { name: 'Не тот фильм? Изменить' }).click();
  await expect(picker).toBeVisible();
  // Outside the search field, where the page would take Escape as "back".
  await picker.getByRole('heading', { name: 'Какой это фильм?' }).click();
  await anya.keyboard.press('Escape');
  await expect(picker).toBeHidden();
  await expect(anya.getByRole('heading', { name: 'Кино', level: 1 })).toBeVisible();
  await expect(anya.locator('.room-header__film-title')).toHaveText('Маяк на краю карты');

  for (const page of [anya, mark]) await page.context().close();
});

test('the picker fits the smallest window', async ({ browser, service }) => {
  await service.control('POST', 'rooms', {
    code: 'FILMSM',
    name: 'Маленькое окно',
    host_id: 'demo-anya',
    video: clip('clip-120s.mp4', 'Домашнее видео'),
  });
  const anya = await enter(browser, service, 'demo-anya', 'FILMSM');
  await anya.setViewportSize({ width: 800, height: 540 });
  await anya.getByRole('button', { name: 'Указать фильм' }).click();
  const picker = anya.getByRole('dialog', { name: 'Какой это фильм?' });
  await picker.getByRole('textbox', { name: 'Поиск фильма' }).pressSequentially('р', { delay: 40 });
  await expectRealPosters(picker, 10);
  const box = (await picker.boundingBox())!;
  expect(box.y).toBeGreaterThanOrEqual(0);
  expect(box.y + box.height).toBeLessThanOrEqual(540);
  await expect(picker.getByRole('button', { name: 'Закрыть' })).toBeInViewport();
  await snapshot(anya, 'film-picker-small');
  await anya.context().close();
});
