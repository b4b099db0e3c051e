import type { Browser, Page } from '@playwright/test';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

// Managing a room with two (or three) people on their own computers: rights, the playlist, removals
// and the lock, each seen from both sides.

// Two or three sign-ins per test: on a busy machine they alone can take most of a minute.
test.describe.configure({ timeout: 300_000 });

const clip = (name: string, title = name) => ({ source_value: `/zeyo-media/${name}`, title });

async function enter(browser: Browser, who: string, code: string): Promise<Page> {
  const page = await (await browser.newContext()).newPage();
  await page.goto('/');
  await signInAs(page, who);
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 60_000 });
  return page;
}

/** Аня's own session with the service, for calls made beside the interface. */
async function asUser(service: Service, userId: string) {
  const { access_token } = await signInOnService(service.origin, userId);
  return (method: string, path: string, body?: unknown) =>
    fetch(`${service.origin}/zeyo-api/${path}`, {
      method,
      headers: { authorization: `Bearer ${access_token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
}

/** The host opens the people panel and the controls of one participant. */
async function controlsOf(host: Page, name: string): Promise<void> {
  if (!(await host.getByRole('tab', { name: /^Участники/ }).isVisible()))
    await host.getByRole('button', { name: /^\d+ человек/ }).click();
  const more = host.getByRole('button', { name: `Управление: ${name}` });
  if ((await more.getAttribute('aria-expanded')) !== 'true') await more.click();
}

const closeAll = async (...pages: Page[]) => {
  for (const p of pages) await p.context().close();
};

test('the host gives a right and the other one can change the playlist', async ({ browser, service }) => {
  await service.control('POST', 'rooms', {
    code: 'MGR1',
    name: 'Права',
    host_id: 'demo-anya',
    video: clip('clip-120s.mp4', 'Первый'),
  });
  const anya = await enter(browser, 'Аня', 'MGR1');
  const mark = await enter(browser, 'Марк', 'MGR1');
  const add = mark.getByRole('button', { name: 'Добавить видео в плейлист' });
  await expect(add).toHaveCount(0);
  await snapshot(mark, 'manage-guest-header');

  await controlsOf(anya, 'Марк');
  await anya.getByRole('switch', { name: 'Смена видео' }).click();
  await expect(add).toBeVisible();
  // Seeking and pausing come with joining; the video right is the one given here.
  await expect(anya.getByText('Права: перемотка, пауза, видео')).toBeVisible();
  await snapshot(anya, 'manage-people-host');

  // The guest sees the panel with volumes only.
  await mark.getByRole('button', { name: '2 человека' }).click();
  await mark.getByRole('button', { name: 'Громкость: Аня' }).click();
  await expect(mark.getByRole('slider')).toHaveValue('100');
  await expect(mark.getByRole('switch')).toHaveCount(0);
  await snapshot(mark, 'manage-people-guest');
  await closeAll(anya, mark);
});

test('a link added and dragged first after the current video shows in that order on both sides', async ({
  browser,
  service,
}) => {
  await service.control('POST', 'rooms', {
    code: 'MGR2',
    name: 'Плейлист',
    host_id: 'demo-anya',
    video: clip('clip-120s.mp4', 'Сейчас идёт'),
    queue: [clip('clip-6s.mp4', 'Второй'), clip('clip-120s.webm', 'Третий')],
  });
  const anya = await enter(browser, 'Аня', 'MGR2');
  const mark = await enter(browser, 'Марк', 'MGR2');

  await anya.getByRole('button', { name: 'Добавить видео в плейлист' }).click();
  const field = anya.getByRole('textbox', { name: 'Ссылка на видео' });
  await field.fill('не ссылка');
  await expect(anya.getByText('Нужна ссылка вида https://…')).toBeVisible();
  await field.fill(`${service.origin}/zeyo-media/clip-0.5s.mp4`);
  await anya.getByRole('button', { name: 'Добавить', exact: true }).click();
  await expect(field).toBeHidden();

  const titles = (p: Page) => p.locator('.playlist__row .playlist__title');
  for (const p of [anya, mark]) {
    await p.getByRole('button', { name: 'Развернуть' }).click();
    await expect(titles(p)).toHaveText(['Сейчас идёт', 'Второй', 'Третий', 'Clip 0.5s']);
  }
  await snapshot(anya, 'manage-playlist-expanded');

  // Dragged far above the current video, it stops right after it.
  const handle = anya.getByRole('button', { name: 'Потяните, чтобы поменять порядок' }).last();
  await handle.scrollIntoViewIfNeeded();
  const box = (await handle.boundingBox())!;
  await anya.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await anya.mouse.down();
  await anya.mouse.move(box.x + box.width / 2, box.y - 62 * 6, { steps: 12 });
  await anya.mouse.up();
  for (const p of [anya, mark])
    await expect(titles(p)).toHaveText(['Сейчас идёт', 'Clip 0.5s', 'Второй', 'Третий']);
  await closeAll(anya, mark);
});

test('two rights switched quickly both stay on', async ({ browser, service }) => {
  await service.control('POST', 'rooms', { code: 'MGR3', name: 'Быстро', host_id: 'demo-anya' });
  const anya = await enter(browser, 'Аня', 'MGR3');
  const mark = await enter(browser, 'Марк', 'MGR3');
  // Start from no rights at all (joining gives seeking and pausing).
  const api = await asUser(service, 'demo-anya');
  const none = { can_seek: false, can_pause: false, can_change_video: false };
  expect((await api('PATCH', 'rooms/MGR3/participants/demo-mark/permissions', none)).status).toBe(200);
  await controlsOf(anya, 'Марк');
  const line = anya.locator('.people__row', { hasText: 'Марк' }).locator('.people__line');
  await expect(line).toHaveText('Участник');
  // The service is slow to answer, so the second switch comes before the first answer.
  await service.control('POST', 'rooms/answer-delay', {
    path_prefix: 'rooms/MGR3/participants/demo-mark/permissions',
    delay_ms: 1200,
    count: 2,
  });
  await anya.getByRole('switch', { name: 'Перемотка' }).click();
  await anya.getByRole('switch', { name: 'Пауза и запуск' }).click();
  await expect(line).toHaveText('Права: перемотка, пауза');

  await expect
    .poll(async () => {
      const list = (await (await api('GET', 'rooms/MGR3/participants')).json()) as Record<string, unknown>[];
      const m = list.find((p) => p.user_id === 'demo-mark');
      return [m?.can_seek, m?.can_pause];
    })
    .toEqual([true, true]);
  // After both answers, and on the service, both are still on.
  await anya.waitForTimeout(1500);
  await expect(anya.getByRole('switch', { name: 'Перемотка' })).toHaveAttribute('aria-checked', 'true');
  await expect(anya.getByRole('switch', { name: 'Пауза и запуск' })).toHaveAttribute('aria-checked', 'true');
  await expect(line).toHaveText('Права: перемотка, пауза');
  await service.control('DELETE', 'rooms/answer-delay');
  await closeAll(anya, mark);
});

test('a removed participant is out within 3 s and can no longer post or talk', async ({
  browser,
  service,
}) => {
  await service.control('POST', 'rooms', { code: 'MGR4', name: 'Исключение', host_id: 'demo-anya' });
  const anya = await enter(browser, 'Аня', 'MGR4');
  const mark = await enter(browser, 'Марк', 'MGR4');

  await controlsOf(anya, 'Марк');
  await anya.getByRole('button', { name: 'Исключить', exact: true }).click();
  const ask = anya.getByRole('alertdialog', { name: 'Исключить из комнаты?' });
  await expect(ask).toContainText('Марк покинет комнату, но сможет вернуться по коду или приглашению.');
  await ask.getByRole('button', { name: 'Исключить' }).click();
  await expect(anya.getByRole('button', { name: 'Управление: Марк' })).toHaveCount(0);

  await expect(mark.locator('.frame-toolbar__title')).toHaveText('Комнаты', { timeout: 3000 });
  await expect(mark.getByRole('alert')).toHaveText('Вы больше не участник этой комнаты.');
  const asMark = await asUser(service, 'demo-mark');
  expect((await asMark('POST', 'rooms/MGR4/messages', { text: 'я ещё тут', type: 'user' })).status).toBe(403);
  expect((await asMark('GET', 'rooms/MGR4/voice-token')).status).toBe(403);
  await closeAll(anya, mark);
});

test('a locked room keeps a third person out and says so', async ({ browser, service }) => {
  await service.control('POST', 'rooms', { code: 'MGR5', name: 'Закрытая', host_id: 'demo-anya' });
  const anya = await enter(browser, 'Аня', 'MGR5');
  const mark = await enter(browser, 'Марк', 'MGR5');

  await anya.getByRole('button', { name: '2 человека' }).click();
  await anya.getByRole('switch', { name: 'Закрыть вход в комнату' }).click();
  await expect(anya.getByText('Новые участники не войдут')).toBeVisible();
  await expect(mark.getByTitle('Комната закрыта — новые участники не войдут')).toBeVisible();

  const liza = await (await browser.newContext()).newPage();
  await liza.goto('/');
  await signInAs(liza, 'Лиза');
  await liza.goto('/room/mgr5');
  await expect(liza.getByRole('alert')).toHaveText(
    'Не удалось войти в комнату. Комната закрыта для новых участников.',
  );
  // Those inside stay inside.
  await expect(mark.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible();
  await closeAll(anya, mark, liza);
});

test('the invitation tab copies the code and the invitation', async ({ browser, service }) => {
  await service.control('POST', 'rooms', { code: 'MGR6', name: 'Зовём', host_id: 'demo-anya' });
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  const anya = await context.newPage();
  await anya.goto('/');
  await signInAs(anya, 'Аня');
  await anya.goto('/room/mgr6');
  await anya.getByRole('button', { name: 'Позвать' }).click();
  await expect(anya.getByRole('tab', { name: 'Позвать', selected: true })).toBeVisible();
  await anya.getByRole('button', { name: 'Скопировать приглашение' }).click();
  await expect(anya.getByRole('button', { name: 'Приглашение скопировано' })).toBeVisible();
  expect(await anya.evaluate(() => navigator.clipboard.readText())).toBe(
    `Залетай в комнату «Зовём» в «Кинолад»: ${service.origin}/join?code=MGR6`,
  );
  await snapshot(anya, 'manage-invite');
  await anya.getByRole('button', { name: '#MGR6' }).click();
  await expect.poll(() => anya.evaluate(() => navigator.clipboard.readText())).toBe('MGR6');

  await anya.setViewportSize({ width: 800, height: 540 });
  await anya.keyboard.press('Escape');
  await expect(anya.getByRole('tab', { name: 'Позвать' })).toHaveCount(0);
  await snapshot(anya, 'manage-small');
  await context.close();
});
