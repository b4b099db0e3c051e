import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test } from './fixtures';

// Two sign-ins per test: on a busy machine they alone can take most of a minute.
test.describe.configure({ timeout: 300_000 });

// Two people on two computers: each browser context is one user with its own storage and socket.
test('two people in one room see each other live, and leaving takes one of them out everywhere', async ({
  browser,
  service,
}) => {
  await service.control('POST', 'rooms', {
    code: 'KINO9',
    name: 'Кино вдвоём',
    host_id: 'demo-liza',
    video: { source_value: '/zeyo-media/clip-120s.mp4' },
  });
  const anyaCtx = await browser.newContext();
  const markCtx = await browser.newContext();
  const anya = await anyaCtx.newPage();
  const mark = await markCtx.newPage();
  for (const [page, who] of [
    [anya, 'Аня'],
    [mark, 'Марк'],
  ] as const) {
    await page.goto('/');
    await signInAs(page, who);
    await page.goto('/room/kino9');
    await expect(page.locator('.frame-toolbar__title')).toHaveText('Кино вдвоём');
    await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible();
  }
  // Марк came second: Аня hears of him over her room channel, without reloading anything.
  for (const page of [anya, mark]) {
    const people = page.getByRole('button', { name: '2 человека' });
    await expect(people).toHaveAttribute('title', 'Аня, Марк');
  }
  // The room's state reached the player: paused at the start.
  await expect(anya.locator('.player-bar__text')).toHaveText(/^0:00 .*· пауза/);
  await snapshot(anya, 'room-header');

  // The toolbar's back button is the way out of the room.
  await mark.getByRole('button', { name: 'Назад' }).click();
  await expect(mark.locator('.frame-toolbar__title')).not.toHaveText('Кино вдвоём');
  await expect(anya.getByRole('button', { name: '1 человек' })).toHaveAttribute('title', 'Аня');
  await anyaCtx.close();
  await markCtx.close();
});

test('a participant the host removes is taken out of the room and told why', async ({ page, service }) => {
  await service.control('POST', 'rooms', { code: 'KINO8', name: 'Кино у Лизы', host_id: 'demo-liza' });
  await page.goto('/');
  await signInAs(page, 'Марк');
  await page.goto('/room/kino8');
  const title = page.locator('.frame-toolbar__title');
  await expect(title).toHaveText('Кино у Лизы');
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible();

  // Лиза, the host, removes him from her own computer.
  const liza = await signInOnService(service.origin, 'demo-liza');
  const res = await fetch(`${service.origin}/zeyo-api/rooms/KINO8/participants/demo-mark`, {
    method: 'DELETE',
    headers: { authorization: `Bearer ${liza.access_token}` },
  });
  expect(res.status).toBe(204);
  await expect(title).toHaveText('Комнаты');
  await expect(page.getByRole('alert')).toHaveText('Вы больше не участник этой комнаты.');
});
