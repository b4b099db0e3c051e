import { expect, signInAs, settled, test } from './fixtures';

test('the banner follows the service going down and coming back, and the browser going offline', async ({
  page,
  context,
  service,
}) => {
  await page.goto('/');
  await signInAs(page, 'Тимур');

  // Every try of the start-up `auth/me` meets 503: the session stays usable and the service counts as down.
  await service.control('POST', 'faults', { path_prefix: 'auth/me', status: 503, count: 3 });
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible();
  await settled(page);
  const down = page.getByRole('status').filter({ hasText: 'Сервер не отвечает. Пробуем снова…' });
  await expect(down).toBeVisible();

  await page.getByRole('button', { name: 'Повторить' }).click();
  const restored = page.getByRole('status').filter({ hasText: 'Связь восстановлена' });
  await expect(restored).toBeVisible();
  await expect(restored).toHaveCount(0, { timeout: 5_000 });

  await context.setOffline(true);
  await expect(
    page.getByText(
      'Нет интернета. Показываем то, что уже загрузилось, — обновим сами, когда связь вернётся.',
    ),
  ).toBeVisible();
  await context.setOffline(false);
  await expect(restored).toBeVisible();
});
