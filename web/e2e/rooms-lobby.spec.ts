import type { Page } from '@playwright/test';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test } from './fixtures';

// Each test signs in, builds a room and looks at it at two sizes: more than the default minute on a busy machine.
test.describe.configure({ timeout: 120_000 });

const title = (page: Page) => page.locator('.frame-toolbar__title');
const cards = (page: Page) => page.getByRole('article');

/** What the service says about a room, read as Аня from a session of her own. */
async function asAnya(origin: string, path: string): Promise<unknown> {
  const anya = await signInOnService(origin, 'demo-anya');
  const res = await fetch(`${origin}/zeyo-api/${path}`, {
    headers: { authorization: `Bearer ${anya.access_token}` },
  });
  expect(res.status).toBe(200);
  return res.json();
}

test('the open rooms under their chips and search, and entering one by its code', async ({
  page,
  service,
}) => {
  await service.control('POST', 'rooms', {
    code: 'KINO9',
    name: 'Закат у Лизы',
    host_id: 'demo-liza',
    video: { source_value: 'https://rutube.ru/video/abc123/', title: 'Закат над морем' },
  });
  await service.control('POST', 'rooms', {
    code: 'VKCLIP1',
    name: 'Клипы у Марка',
    host_id: 'demo-mark',
    video: { source_value: 'https://vkvideo.ru/video-1_2', title: 'Клип' },
  });
  await page.goto('/');
  await signInAs(page, 'Аня');
  await expect(title(page)).toHaveText('Комнаты');
  const kino = page.getByRole('article', { name: 'Закат у Лизы' });
  await expect(kino).toBeVisible();
  await expect(kino.getByText('Закат над морем')).toBeVisible();
  await expect(page.getByRole('article', { name: 'Клипы у Марка' })).toBeVisible();
  await snapshot(page, 'rooms-list-wide');

  await page.getByRole('button', { name: 'Rutube', exact: true }).click();
  await expect(kino).toBeVisible();
  await expect(page.getByRole('article', { name: 'Клипы у Марка' })).toHaveCount(0);
  await page.getByRole('button', { name: 'VK Видео', exact: true }).click();
  await expect(kino).toHaveCount(0);
  await expect(page.getByRole('article', { name: 'Клипы у Марка' })).toBeVisible();
  await page.getByRole('button', { name: 'Все', exact: true }).click();
  await page.getByRole('searchbox', { name: 'Поиск комнат' }).fill('закат над');
  await expect(cards(page)).toHaveCount(1);
  await expect(kino).toBeVisible();
  await page.getByRole('searchbox', { name: 'Поиск комнат' }).fill('нет такой');
  await expect(page.getByText('Ничего не найдено')).toBeVisible();

  await page.setViewportSize({ width: 800, height: 540 });
  await page.getByRole('searchbox', { name: 'Поиск комнат' }).fill('');
  await snapshot(page, 'rooms-list-small');

  // A code that does not exist: the error shows, and typing a new code clears it.
  const code = page.getByRole('textbox', { name: 'Код комнаты' });
  await code.fill('#nope1');
  await page.getByRole('button', { name: 'Войти', exact: true }).first().click();
  await expect(page.getByRole('alert')).toContainText('Не удалось войти в комнату.');
  await code.fill('#kino9');
  await expect(page.getByRole('alert')).toHaveCount(0);
  await expect(code).toHaveValue('#KINO9');
  await code.press('Enter');
  await expect(title(page)).toHaveText('Закат у Лизы');
});

test('creating a room from a plain video link starts it at the chosen moment', async ({ page, service }) => {
  await page.goto('/');
  await signInAs(page, 'Аня');
  await page.getByRole('button', { name: 'Создать комнату' }).first().click();
  await expect(title(page)).toHaveText('Создать комнату');
  const link = page.getByRole('textbox', { name: 'Ссылка на видео' });
  await expect(link).toBeFocused();
  await link.fill(`${service.origin}/zeyo-media/clip-120s.webm`);
  await expect(page.getByRole('textbox', { name: 'Название комнаты' })).toHaveValue('Clip 120s');
  await expect(page.getByText('Подхвачено из видео: Видео по ссылке')).toBeVisible();
  // No embedded player exists for a plain file, so the page warns, though the room plays it.
  await expect(page.getByText(/^Видео по ссылке — на Windows такое видео пока не играет/)).toBeVisible();
  await snapshot(page, 'create-room-top');
  await page.getByRole('textbox', { name: 'Название комнаты' }).fill('Проверка старта');
  await page.getByRole('button', { name: 'С 1:00' }).click();
  await page.setViewportSize({ width: 800, height: 540 });
  await snapshot(page, 'create-room-small');
  await page.setViewportSize({ width: 1280, height: 800 });
  await snapshot(page, 'create-room-wide');

  await page.locator('#frame-content').getByRole('button', { name: 'Создать комнату' }).click();
  await expect(title(page)).toHaveText('Проверка старта');
  await expect(page.getByRole('alert')).toHaveCount(0);

  const listed = (await asAnya(service.origin, 'rooms/public?q=Проверка старта')) as { room_code: string }[];
  expect(listed).toHaveLength(1);
  const playback = (await asAnya(service.origin, `rooms/${listed[0].room_code}/playback`)) as {
    anchor_position_ms: number;
    is_playing: boolean;
  };
  expect(playback).toMatchObject({ anchor_position_ms: 60_000, is_playing: false });
  await snapshot(page, 'created-room');

  // The choices are there again for the next room.
  await page.getByRole('button', { name: 'Назад' }).click();
  await page.getByRole('button', { name: 'Создать комнату' }).first().click();
  await expect(page.getByRole('button', { name: 'С 1:00' })).toHaveAttribute('aria-pressed', 'true');
});

test('a start moment the service would not apply is told in the new room', async ({ page, service }) => {
  await page.goto('/');
  await signInAs(page, 'Аня');
  await page.getByRole('button', { name: 'Создать комнату' }).first().click();
  await page
    .getByRole('textbox', { name: 'Ссылка на видео' })
    .fill(`${service.origin}/zeyo-media/clip-120s.webm`);
  await page.getByRole('textbox', { name: 'Название комнаты' }).fill('Старт не задался');
  await page.getByRole('button', { name: 'С 1:00' }).click();
  // The first room call after creating is the read of the new room's playback: it fails once, with a
  // status the client does not retry.
  await service.control('POST', 'faults', { path_prefix: 'rooms/', status: 500, count: 1 });
  await page.locator('#frame-content').getByRole('button', { name: 'Создать комнату' }).click();
  await expect(title(page)).toHaveText('Старт не задался');
  // The room screen says it (the chat column may repeat the room's error line).
  await expect(page.getByRole('alert').first()).toHaveText(
    'Не удалось начать с выбранного момента — видео начнётся с начала.',
  );
  await service.control('DELETE', 'faults');
});
