import type { Browser, BrowserContext, Page, Request } from '@playwright/test';
import { expect, signInAs, test, type Service } from './fixtures';

// Аня and Марк, each at a computer of their own: finding each other, watching together, moods,
// privacy and blocks.

// Two browsers signing in on a shared machine take a while.
test.describe.configure({ timeout: 240_000 });

const DEMO_ROOM = 'VMESTE';
const DEMO_ROOM_NAME = 'Вечер кино у Ани';

interface Person {
  ctx: BrowserContext;
  page: Page;
}

async function person(browser: Browser, who: string, before?: (ctx: BrowserContext) => Promise<void>) {
  const ctx = await browser.newContext();
  await before?.(ctx);
  const page = await ctx.newPage();
  await page.goto('/');
  // On a busy machine the frame can take longer than the helper waits for it.
  await signInAs(page, who).catch(() =>
    expect(page.getByRole('navigation', { name: 'Разделы', exact: true })).toBeVisible({ timeout: 60_000 }),
  );
  return { ctx, page } satisfies Person;
}

/** A fresh people world: nobody is anybody's friend, no moods, blocks or privacy choices. */
async function freshWorld(service: Service) {
  await service.control('POST', 'social-reset');
  // The demo room as the demo world has it, whatever ran before.
  await service.control('POST', 'rooms', {
    code: DEMO_ROOM,
    name: DEMO_ROOM_NAME,
    host_id: 'demo-anya',
    is_locked: false,
    participant_ids: ['demo-mark'],
  });
}

const sections = (page: Page) => page.getByRole('navigation', { name: 'Разделы', exact: true });

/** Opens a section afresh (another one first), so it loads what it shows again. */
async function openSection(page: Page, name: string) {
  const other = name === 'Главная' ? 'Комнаты' : 'Главная';
  await sections(page).getByRole('button', { name: other }).click();
  await sections(page).getByRole('button', { name }).click();
  await expect(sections(page).getByRole('button', { name })).toHaveAttribute('aria-current', 'page');
}

const row = (page: Page, name: string) =>
  page.getByRole('listitem').filter({ has: page.getByRole('button', { name: `Профиль ${name}` }) });

const inRoom = (page: Page) => page.getByRole('status', { name: 'На связи с комнатой' });

async function openPrivacy(page: Page) {
  await page.keyboard.press('Control+5');
  await page
    .getByRole('navigation', { name: 'Разделы настроек' })
    .getByRole('button', { name: 'Конфиденциальность' })
    .click();
  await expect(page.getByRole('radiogroup', { name: 'Кто может мне писать' })).toBeVisible();
}

test('Аня finds Марк, he accepts, and from his room she joins him', async ({ browser, service }) => {
  await freshWorld(service);
  const anya = await person(browser, 'Аня');
  const mark = await person(browser, 'Марк');

  // «@mar» typed in one go is asked once, without the "@".
  const searches: Request[] = [];
  anya.page.on('request', (r) => {
    if (new URL(r.url()).pathname.endsWith('/zeyo-api/search')) searches.push(r);
  });
  await openSection(anya.page, 'Друзья');
  await anya.page.getByRole('button', { name: 'Найти людей' }).first().click();
  const field = anya.page.getByRole('searchbox', { name: 'Поиск людей' });
  await expect(field).toBeFocused();
  // When each key lands, on the page's clock: a loaded machine may space keys wider than a person would.
  await anya.page.evaluate(() => {
    const w = window as unknown as { __keys: number[] };
    w.__keys = [];
    document.addEventListener('keydown', () => w.__keys.push(performance.now()), true);
  });
  await field.pressSequentially('@mar');
  await expect(row(anya.page, 'Марк')).toBeVisible();
  await expect(anya.page.locator('.person-row')).toHaveCount(1);
  // A second search would have started 250 ms after the last key; give it the chance to show up.
  await anya.page.waitForTimeout(600);
  const keys = await anya.page.evaluate(() => (window as unknown as { __keys: number[] }).__keys);
  const gaps = keys.slice(1).map((t, i) => t - keys[i]);
  const asked = searches.map((r) => new URL(r.url()).searchParams.get('q'));
  // Never the "@"; always the whole text last; and keys typed within the wait are asked once.
  expect(asked.every((q) => q && !q.includes('@'))).toBe(true);
  expect(asked.at(-1)).toBe('mar');
  if (gaps.every((g) => g < 200)) expect(asked).toEqual(['mar']);
  else expect(asked.length).toBeLessThanOrEqual(1 + gaps.filter((g) => g >= 200).length);

  await row(anya.page, 'Марк').getByRole('button', { name: 'Добавить' }).click();
  await expect(row(anya.page, 'Марк').getByRole('button', { name: 'Отменить заявку' })).toBeVisible();

  // Марк sees the request waiting and accepts it.
  await openSection(mark.page, 'Друзья');
  const requests = mark.page.getByRole('tab', { name: /^Запросы/ });
  await expect(requests.locator('.friends__badge')).toHaveText('1');
  await requests.click();
  await row(mark.page, 'Аня').getByRole('button', { name: 'Принять' }).click();
  await expect(requests.locator('.friends__badge')).toHaveCount(0);
  await mark.page.getByRole('tab', { name: 'Все · 1' }).click();
  await expect(row(mark.page, 'Аня')).toBeVisible();

  await openSection(anya.page, 'Друзья');
  await expect(anya.page.getByRole('tab', { name: 'Все · 1' })).toHaveAttribute('aria-selected', 'true');
  await expect(row(anya.page, 'Марк')).toBeVisible();

  // Марк sits down in the demo room; Аня's «Сейчас смотрят» asks when the section opens.
  await mark.page.goto(`/room/${DEMO_ROOM.toLowerCase()}`);
  await expect(inRoom(mark.page)).toBeVisible({ timeout: 30_000 });
  await openSection(anya.page, 'Друзья');
  const watching = anya.page.getByRole('region', { name: 'Сейчас смотрят' });
  const card = watching.getByRole('listitem').filter({ has: anya.page.getByText('Марк', { exact: true }) });
  await expect(card).toBeVisible();
  await card.getByRole('button', { name: 'Присоединиться' }).click();
  await expect(anya.page.locator('.frame-toolbar__title')).toHaveText(DEMO_ROOM_NAME);
  await expect(inRoom(anya.page)).toBeVisible({ timeout: 30_000 });
  expect(new URL(anya.page.url()).pathname).toBe(`/room/${DEMO_ROOM}`);

  await anya.ctx.close();
  await mark.ctx.close();
});

test('Аня wants a horror tonight, Марк calls her, and her mood goes out on time', async ({
  browser,
  service,
}) => {
  await freshWorld(service);
  await service.control('POST', 'friendship', { user_id: 'demo-anya', other_id: 'demo-mark' });
  const anya = await person(browser, 'Аня');
  // Марк's page runs on a clock the test can move.
  const mark = await person(browser, 'Марк', (ctx) => ctx.clock.install());

  await openSection(anya.page, 'Главная');
  await anya.page.getByRole('button', { name: /Что хочешь посмотреть\?/ }).click();
  const picker = anya.page.getByRole('dialog', { name: 'Что хочешь посмотреть?' });
  await picker.getByRole('radiogroup', { name: 'Жанр' }).getByRole('radio', { name: 'Хоррор' }).click();
  await picker.getByRole('radiogroup', { name: 'Когда' }).getByRole('radio', { name: 'Вечером' }).click();
  const [saved] = await Promise.all([
    anya.page.waitForResponse(
      (r) => r.request().method() === 'PUT' && r.url().endsWith('/zeyo-api/users/me/watch-mood'),
    ),
    picker.getByRole('button', { name: 'Показать друзьям' }).click(),
  ]);
  expect(saved.status()).toBe(200);
  const sent = saved.request().postDataJSON() as Record<string, unknown>;
  expect(sent).toEqual({ genre: 'horror', when: 'evening', tz_offset_minutes: 180 });
  const expiresAt = Date.parse(((await saved.json()) as { expires_at: string }).expires_at);
  await expect(picker).toHaveCount(0);
  const text = 'Хочу посмотреть хоррор сегодня вечером';
  const until = new Date(expiresAt).toLocaleTimeString('ru-RU', {
    hour: '2-digit',
    minute: '2-digit',
    timeZone: 'Europe/Moscow',
  });
  await expect(anya.page.locator('.mood-own')).toContainText(text);
  await expect(anya.page.locator('.mood-own')).toContainText(`Друзья видят до ${until}`);

  // Марк sees it and calls her; the room the invitation opened is then a press away.
  await openSection(mark.page, 'Главная');
  const hers = row(mark.page, 'Аня');
  await expect(hers).toContainText(text);
  await hers.getByRole('button', { name: 'Позвать Аня смотреть вместе' }).click();
  const enter = hers.getByRole('button', { name: 'Позвали, войти в комнату с Аня' });
  await expect(enter).toHaveText('Войти');

  // «Войти» takes him into the room made for the two of them.
  await enter.click();
  await expect(mark.page.locator('.frame-toolbar__title')).toHaveText('Марк и Аня');
  await expect(inRoom(mark.page)).toBeVisible({ timeout: 30_000 });
  const together = new URL(mark.page.url()).pathname.replace('/room/', '');

  // Her home (asked again on opening, and every minute while seen) offers the same room beside her mood.
  await openSection(anya.page, 'Друзья');
  await openSection(anya.page, 'Главная');
  const hersToo = anya.page.getByRole('button', { name: 'Тебя позвали, войти в комнату' });
  await expect(hersToo).toHaveText('Войти');
  await expect(anya.page.locator('.mood-own')).toContainText(text);
  await hersToo.click();
  await expect(anya.page.locator('.frame-toolbar__title')).toHaveText('Марк и Аня');
  await expect(inRoom(anya.page)).toBeVisible({ timeout: 30_000 });
  expect(new URL(anya.page.url()).pathname).toBe(`/room/${together}`);

  await mark.page.keyboard.press('Control+1');
  await mark.page
    .getByRole('alertdialog', { name: 'Выйти из комнаты?' })
    .getByRole('button', { name: 'Выйти' })
    .click();
  await expect(enter).toBeVisible();

  // Just before it goes out the mood still shows; a minute of page time later it is gone.
  const pageNow = await mark.page.evaluate(() => Date.now());
  await mark.ctx.clock.fastForward(expiresAt - pageNow - 5_000);
  await expect(hers).toContainText(text);
  await mark.ctx.clock.fastForward(60_000);
  await expect(mark.page.getByText(text)).toHaveCount(0);
  await expect(row(mark.page, 'Аня')).toHaveCount(0);

  await anya.ctx.close();
  await mark.ctx.close();
});

test('Аня keeps her messages to herself, and a block through the room chat hides Марк until she lifts it', async ({
  browser,
  service,
}) => {
  await freshWorld(service);
  await service.control('POST', 'friendship', { user_id: 'demo-anya', other_id: 'demo-mark' });
  await service.control('POST', 'watch-mood', { user_id: 'demo-mark', genre: 'comedy', when: 'now' });
  const anya = await person(browser, 'Аня');
  const page = anya.page;

  // «Никто» is kept across a reload.
  await openPrivacy(page);
  const dm = page.getByRole('radiogroup', { name: 'Кто может мне писать' });
  await expect(dm.getByRole('radio', { name: 'Все' })).toHaveAttribute('aria-checked', 'true');
  await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'PUT' && r.url().endsWith('/users/me/privacy')),
    dm.getByRole('radio', { name: 'Никто' }).click(),
  ]);
  await page.reload();
  await openPrivacy(page);
  await expect(dm.getByRole('radio', { name: 'Никто' })).toHaveAttribute('aria-checked', 'true');

  // A change the service cannot take shows at once, then gives way to the previous choice.
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/zeyo-api/users/me/privacy', async (route) => {
    if (route.request().method() !== 'PUT') return route.fallback();
    await held;
    await route.fulfill({ status: 503, json: { detail: 'Сервис недоступен' } });
  });
  await dm.getByRole('radio', { name: 'Только друзья' }).click();
  await expect(dm.getByRole('radio', { name: 'Только друзья' })).toHaveAttribute('aria-checked', 'true');
  await expect(dm.getByRole('radio', { name: 'Никто' })).toBeDisabled();
  release();
  await expect(dm.getByRole('radio', { name: 'Никто' })).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByRole('alert')).toHaveText('Не удалось сохранить. Проверь соединение.');
  await expect(dm.getByRole('radio', { name: 'Никто' })).toBeEnabled();
  await page.unroute('**/zeyo-api/users/me/privacy');
  const blocked = page
    .locator('.settings-card')
    .filter({ has: page.getByRole('heading', { name: 'Заблокированные' }) });
  await expect(blocked).toContainText('Никто не заблокирован.');

  // Марк is her friend and wants a comedy.
  await openSection(page, 'Друзья');
  await expect(row(page, 'Марк')).toBeVisible();
  await openSection(page, 'Главная');
  await expect(row(page, 'Марк')).toContainText('Хочу посмотреть комедию прямо сейчас');

  // She blocks him from one of his messages in the demo room.
  await page.goto(`/room/${DEMO_ROOM.toLowerCase()}`);
  await expect(inRoom(page)).toBeVisible({ timeout: 30_000 });
  await page.locator('.msg--other').filter({ hasText: 'Звук отличный' }).click({ button: 'right' });
  await page
    .getByRole('menu', { name: 'Действия с сообщением' })
    .getByRole('menuitem', { name: 'Заблокировать' })
    .click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Заблокировать' }).click();
  await expect(page.locator('.msg--other').filter({ hasText: 'Звук отличный' })).toHaveCount(0);

  // Out of the room, his friendship and his mood are gone from her lists.
  await page.keyboard.press('Control+5');
  await page
    .getByRole('alertdialog', { name: 'Выйти из комнаты?' })
    .getByRole('button', { name: 'Выйти' })
    .click();
  await expect(sections(page)).toBeVisible();
  await openSection(page, 'Друзья');
  await expect(page.getByText('Друзей пока нет')).toBeVisible();
  await expect(row(page, 'Марк')).toHaveCount(0);
  await openSection(page, 'Главная');
  await expect(page.locator('.mood-card')).toBeVisible();
  await expect(page.getByText('Хочу посмотреть комедию прямо сейчас')).toHaveCount(0);

  // He waits in «Заблокированные» until she lets him back.
  await openPrivacy(page);
  await expect(row(page, 'Марк')).toBeVisible();
  await row(page, 'Марк').getByRole('button', { name: 'Разблокировать' }).click();
  await expect(row(page, 'Марк')).toHaveCount(0);
  await expect(blocked).toContainText('Никто не заблокирован.');

  await anya.ctx.close();
});
