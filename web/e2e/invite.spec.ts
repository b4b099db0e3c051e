import { expect, signInAs, snapshot, test } from './fixtures';

test('an invitation address opened signed out shows the invitation and is consumed after sign-in', async ({
  page,
  service,
}) => {
  await service.control('POST', 'rooms', {
    code: 'ABC123',
    name: 'Пятничное кино',
    host_id: 'demo-anya',
    media_title: 'Сталкер',
    participant_ids: ['demo-anya', 'demo-mark'],
  });
  await page.goto('/join?code=abc123');
  await expect(page.getByRole('heading', { name: 'Присоединиться' })).toBeVisible();
  await expect(page.getByText('ВАС ЗОВУТ СМОТРЕТЬ ВМЕСТЕ')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Сталкер' })).toBeVisible();
  await expect(page.getByText('зовёт вас')).toContainText('Аня');
  await expect(page.getByText('Уже в комнате: 2 человека')).toBeVisible();
  expect(new URL(page.url()).pathname).toBe('/app');
  expect(await page.evaluate(() => sessionStorage.getItem('zeyo.pendingJoin'))).toBe('ABC123');
  await snapshot(page, 'sign-in-invitation');

  await signInAs(page, 'Лиза');
  // The invitation takes her into the room.
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Пятничное кино');
  await expect.poll(() => page.evaluate(() => sessionStorage.getItem('zeyo.pendingJoin'))).toBeNull();

  // A reload comes back through the room's own address, not through the invitation, which stays consumed;
  // leaving for the settings asks first, and signing out shows the welcome again.
  expect(new URL(page.url()).pathname).toBe('/room/ABC123');
  await page.reload();
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Пятничное кино');
  await expect.poll(() => page.evaluate(() => sessionStorage.getItem('zeyo.pendingJoin'))).toBeNull();
  await page.keyboard.press('Control+5');
  await page
    .getByRole('alertdialog', { name: 'Выйти из комнаты?' })
    .getByRole('button', { name: 'Выйти' })
    .click();
  await page.getByRole('button', { name: 'Выйти из аккаунта' }).click();
  expect(new URL(page.url()).pathname).toBe('/app');
  await page.getByRole('alertdialog').getByRole('button', { name: 'Выйти' }).click();
  await expect(page.getByRole('heading', { name: 'Вход' })).toBeVisible();
  await expect(page.getByText('ВМЕСТЕ ИНТЕРЕСНЕЕ')).toBeVisible();
});

test('a locked room reveals nothing: the default invitation headline', async ({ page, service }) => {
  await service.control('POST', 'rooms', {
    code: 'SECRET1',
    name: 'Тайная',
    host_id: 'demo-anya',
    is_locked: true,
  });
  await page.goto('/room/secret1');
  await expect(page.getByRole('heading', { name: 'Вас ждут в комнате' })).toBeVisible();
  await expect(page.getByText('зовёт вас')).toHaveCount(0);
});

test('a meeting link retries through service trouble and then hands over its room', async ({
  page,
  service,
}) => {
  await page.goto('/');
  await signInAs(page, 'Тимур');

  await service.control('POST', 'faults', { path_prefix: 'meet/', status: 503, count: 2 });
  await page.goto('/join?meet=demomeeting1');
  await expect(page.getByRole('alert')).toHaveText('Не удалось открыть встречу по ссылке — пробуем ещё раз…');
  expect(new URL(page.url()).pathname).toBe('/app');
  await expect(page.getByRole('alert')).toHaveCount(0, { timeout: 15_000 });
  expect(await page.evaluate(() => sessionStorage.getItem('zeyo.pendingMeet'))).toBeNull();
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Вечер кино у Ани');
});

test('an unknown meeting says so and stops', async ({ page }) => {
  await page.goto('/');
  await signInAs(page, 'Тимур');
  await page.goto('/?meet=nosuchmeet12');
  await expect(page.getByRole('alert')).toHaveText('Ссылка-встреча недоступна.');
  expect(await page.evaluate(() => sessionStorage.getItem('zeyo.pendingMeet'))).toBeNull();
});
