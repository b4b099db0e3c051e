import type { Page } from '@playwright/test';
import { expect, openIdentityPage, settled, signedInUserId, snapshot, test } from './fixtures';

async function onScreen(page: Page, heading: string) {
  await expect(page.getByRole('heading', { name: heading })).toBeVisible();
  await settled(page);
}

/** The application frame is shown, and its account settings name the signed-in user. */
async function expectSignedInAs(page: Page, name: string): Promise<void> {
  await expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible();
  await settled(page);
  await page.keyboard.press('Control+5');
  await expect(page.getByRole('heading', { name })).toBeVisible();
}

function birthDateYearsAgo(years: number): string {
  const d = new Date();
  const dd = String(d.getDate()).padStart(2, '0');
  const mm = String(d.getMonth() + 1).padStart(2, '0');
  return `${dd}${mm}${d.getFullYear() - years}`;
}

test('a new account signs in, completes the profile, consents, and stays signed in after a reload', async ({
  page,
}) => {
  // This account reaches the service without the consent that sign-in normally carries.
  await page.route('**/zeyo-api/auth/oauth/redeem', (route) =>
    route.continue({
      postData: JSON.stringify({ ...route.request().postDataJSON(), dissemination_consent: false }),
    }),
  );
  await page.goto('/');
  await onScreen(page, 'Вход');
  const yandex = page.getByRole('button', { name: 'Войти с Яндекс ID' });
  await expect(yandex).toBeDisabled();
  await snapshot(page, 'sign-in');

  // A press on a link inside the label opens the page and leaves the box unticked.
  const [legal] = await Promise.all([
    page.waitForEvent('popup'),
    page.getByRole('link', { name: 'согласие на обработку персональных данных' }).click(),
  ]);
  await legal.close();
  await expect(page.getByRole('checkbox', { name: /согласие на обработку/ })).not.toBeChecked();

  await openIdentityPage(page);
  await page.getByLabel('Имя').fill('Вера');
  await page.getByRole('button', { name: 'Создать аккаунт и войти' }).click();

  await onScreen(page, 'Заверши аккаунт');
  expect(new URL(page.url()).search).toBe('');
  const finish = page.getByRole('button', { name: 'Завершить аккаунт' });
  const date = page.getByLabel('Дата рождения');
  await date.pressSequentially('29022001');
  await expect(date).toHaveValue('29.02.2001');
  await expect(page.getByText('Проверьте дату: «Кинолад» можно пользоваться с 8 лет.')).toBeVisible();
  await page.getByLabel('Тег').fill('Vera Kino!');
  await expect(page.getByLabel('Тег')).toHaveValue('verakino');
  await expect(finish).toBeDisabled();
  await snapshot(page, 'completion');
  await date.fill('');
  await date.pressSequentially(birthDateYearsAgo(20));
  await expect(finish).toBeEnabled();

  // A file that is no picture is refused; a large picture is sent as a JPEG of at most 512 px.
  const avatarInput = page.locator('input[type="file"]');
  await avatarInput.setInputFiles({
    name: 'me.png',
    mimeType: 'image/png',
    buffer: Buffer.from('not a picture'),
  });
  await expect(page.getByRole('alert')).toHaveText('Не удалось загрузить аватарку');
  const png = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 1200;
    c.height = 600;
    const ctx = c.getContext('2d')!;
    ctx.fillStyle = '#e0457b';
    ctx.fillRect(0, 0, 1200, 600);
    return c.toDataURL('image/png').split(',')[1];
  });
  await avatarInput.setInputFiles({
    name: 'me.png',
    mimeType: 'image/png',
    buffer: Buffer.from(png, 'base64'),
  });
  await expect(page.getByRole('button', { name: 'Убрать аватарку' })).toBeVisible();
  await expect(page.getByRole('alert')).toHaveCount(0);

  const patch = page.waitForRequest((r) => r.method() === 'PATCH' && r.url().endsWith('/zeyo-api/users/me'));
  await finish.click();
  const sent = (await patch).postDataJSON();
  expect(sent).toMatchObject({ name: 'Вера', username: 'verakino' });
  expect(sent.avatar_base64).toMatch(/^data:image\/jpeg;base64,/);
  const size = await page.evaluate(async (src: string) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  }, sent.avatar_base64);
  expect(size).toEqual([512, 256]);

  await onScreen(page, 'Кто видит ваш профиль');
  const proceed = page.getByRole('button', { name: 'Продолжить' });
  await expect(proceed).toBeDisabled();
  await snapshot(page, 'consent');
  await page.getByRole('checkbox', { name: /показывать мой профиль/ }).check();
  await proceed.click();

  await expectSignedInAs(page, 'Вера');
  const stored = await page.evaluate(() => ({
    token: localStorage.getItem('zeyo.secure.auth_token'),
    verifier: localStorage.getItem('zeyo.oauthVerifier'),
  }));
  expect(stored.token).toBeTruthy();
  expect(stored.verifier).toBeNull();

  await page.reload();
  await expectSignedInAs(page, 'Вера');
});

test('a token revoked on the service returns the interface to sign-in', async ({ page, service }) => {
  await page.goto('/');
  await openIdentityPage(page, 'Войти с VK ID');
  await page.getByLabel('Имя').fill('Глеб');
  await page.getByRole('button', { name: 'Создать аккаунт и войти' }).click();
  await page.getByLabel('Дата рождения').fill('01.02.2000');
  await page.getByLabel('Тег').fill('gleb_');
  await page.getByRole('button', { name: 'Завершить аккаунт' }).click();
  // Consent went with the sign-in, so the application opens straight away.
  await expectSignedInAs(page, 'Глеб');
  const id = await signedInUserId(page);

  await service.control('POST', 'revoke-tokens', { user_id: id });
  await page.reload();
  await onScreen(page, 'Вход');
  await expect.poll(() => page.evaluate(() => localStorage.getItem('zeyo.secure.auth_token'))).toBeNull();
});

test('a banned account sees the ban screen until it signs out', async ({ page, service }) => {
  await page.goto('/');
  await openIdentityPage(page);
  await page.getByRole('button', { name: 'Войти как Лиза' }).click();
  await expectSignedInAs(page, 'Лиза');
  const id = await signedInUserId(page);

  await service.control('POST', 'ban', { user_id: id, until: '2031-03-05T09:07:00Z' });
  await page.reload();
  await onScreen(page, 'Аккаунт заблокирован');
  // Moscow time, as the browser of this test runs in it.
  await expect(page.getByText('Блокировка действует до 5 марта 2031 г., 12:07.')).toBeVisible();

  await service.control('POST', 'ban', { user_id: id, until: null });
  await page.reload();
  await expect(page.getByText(/Блокировка бессрочная\./)).toBeVisible();
  await snapshot(page, 'ban');

  await page.getByRole('button', { name: 'Выйти из аккаунта' }).click();
  await onScreen(page, 'Вход');
});

test('a cancelled sign-in shows nothing and a provider error is shown as it comes', async ({ page }) => {
  await page.goto('/');
  await openIdentityPage(page);
  await page.getByRole('button', { name: 'Отмена' }).click();
  await onScreen(page, 'Вход');
  expect(new URL(page.url()).search).toBe('');
  await expect(page.getByRole('alert')).toHaveCount(0);

  await page.goto('/?error=access_denied');
  await expect(page.getByRole('alert')).toHaveText('access_denied');
  expect(new URL(page.url()).search).toBe('');
});
