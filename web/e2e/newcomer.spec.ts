// The first minutes of a new user: sign-in and completion in a small window, safe questions, visible focus,
// and the details seen at first sight.
import type { Locator, Page } from '@playwright/test';
import { expect, openIdentityPage, settled, signInAs, snapshot, test } from './fixtures';

async function useTheme(page: Page, theme: 'dark' | 'light') {
  await page.addInitScript(
    (index) => localStorage.setItem('zeyo.themeChoiceIndex', index),
    theme === 'dark' ? '1' : '2',
  );
}

const top = async (l: Locator) => (await l.boundingBox())!.y;

/** The focused element draws a ring: a solid outline of at least 2 px, or a shadow. */
async function focusRing(page: Page): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return 'nothing focused';
    const s = getComputedStyle(el);
    const outline = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2;
    const own = s.boxShadow !== 'none';
    const box = getComputedStyle(el.closest('.zeyo-field__box') ?? el).boxShadow !== 'none';
    return outline || own || box
      ? 'ring'
      : `no ring on ${el.tagName} «${el.textContent?.trim().slice(0, 30)}»`;
  });
}

for (const theme of ['dark', 'light'] as const) {
  test(`at 900 × 700 in the ${theme} theme the sign-in can be done without scrolling`, async ({ page }) => {
    await useTheme(page, theme);
    await page.setViewportSize({ width: 900, height: 700 });
    await page.goto('/');
    await expect(page.getByRole('heading', { name: 'Вход' })).toBeVisible();
    await settled(page);
    for (const control of [
      page.getByRole('checkbox', { name: /согласие на обработку персональных данных/ }),
      page.getByRole('checkbox', { name: /показывать мой профиль/ }),
      page.getByRole('button', { name: 'Войти с Яндекс ID' }),
      page.getByRole('button', { name: 'Войти с VK ID' }),
    ]) {
      const box = (await control.boundingBox())!;
      expect(box.y + box.height, (await control.textContent()) ?? '').toBeLessThanOrEqual(700);
    }
    await snapshot(page, `sign-in-900x700-${theme}`);
  });
}

test('the sign-in card stays put when an error comes', async ({ page }) => {
  await page.goto('/');
  const card = page.locator('.auth-card');
  await expect(card).toBeVisible();
  await settled(page);
  const before = await top(card);
  await page.goto('/?error=access_denied');
  await expect(page.getByRole('alert')).toHaveText('access_denied');
  expect(await top(card)).toBe(before);
});

test('completion: errors by their fields, cleared when edited, and the disabled button says what is missing', async ({
  page,
}) => {
  await page.setViewportSize({ width: 900, height: 700 });
  await page.goto('/');
  await openIdentityPage(page);
  await page.getByLabel('Имя').fill('Новичок');
  await page.getByRole('button', { name: 'Создать аккаунт и войти' }).click();
  await expect(page.getByRole('heading', { name: 'Заверши аккаунт' })).toBeVisible();
  await settled(page);

  const finish = page.getByRole('button', { name: 'Завершить аккаунт' });
  const tag = page.getByLabel('Тег');
  await tag.fill('');
  await expect(finish).toBeDisabled();
  await expect(finish).toHaveAccessibleDescription(
    /^Чтобы завершить, укажите дату рождения, .*тег от 3 символов\.$/,
  );

  // The date's hint takes room kept for it: the fields under it do not move.
  const nick = page.getByLabel('Ник');
  const nickTop = await top(nick);
  await page.getByLabel('Дата рождения').fill('31.02.2001');
  await expect(page.getByText('Проверьте дату: «Кинолад» можно пользоваться с 8 лет.')).toBeVisible();
  expect(await top(nick)).toBe(nickTop);
  await page.getByLabel('Дата рождения').fill('01.02.2001');

  // A demo account holds this tag: the refusal sits under the tag and goes when the tag is changed.
  await tag.fill('anya');
  await expect(finish).toBeEnabled();
  await finish.click();
  await expect(tag).toHaveAttribute('aria-invalid', 'true');
  await expect(tag).toHaveAccessibleDescription('Этот тег уже занят.');
  await expect(page.getByRole('alert')).toHaveCount(0);
  await snapshot(page, 'completion-errors');
  await tag.pressSequentially('_new');
  await expect(page.getByText('Этот тег уже занят.')).toHaveCount(0);
  await finish.click();
  await expect(page.getByRole('heading', { name: 'Заверши аккаунт' })).toHaveCount(0);
});

test('every control of the sign-in screen shows a focus ring under Tab', async ({ page }) => {
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Вход' })).toBeVisible();
  await settled(page);
  await page.getByRole('checkbox', { name: /согласие на обработку/ }).check();
  await page.getByRole('checkbox', { name: /показывать мой профиль/ }).check();
  await page.locator('body').click({ position: { x: 2, y: 2 } });
  // Tab until the focus leaves the page: every stop on the way draws a ring.
  const seen: string[] = [];
  for (let i = 0; i < 30; i++) {
    await page.keyboard.press('Tab');
    const ring = await focusRing(page);
    if (ring === 'nothing focused') break;
    seen.push(ring);
  }
  expect(seen.length).toBeGreaterThanOrEqual(8); // two boxes, five links, two providers at least
  expect(seen.filter((s) => s !== 'ring')).toEqual([]);
});

test('«Удалить аккаунт» opens on the cancel button with its ring, so Enter, Enter keeps the account', async ({
  page,
}) => {
  test.setTimeout(180_000); // signing in and walking the settings on a shared machine
  await page.goto('/');
  await signInAs(page, 'Тимур');
  await page.keyboard.press('Control+5');
  const remove = page.getByRole('button', { name: 'Удалить аккаунт' });
  await remove.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('alertdialog', { name: 'Удалить аккаунт?' });
  const cancel = dialog.getByRole('button', { name: 'Отмена' });
  await expect(cancel).toBeFocused();
  expect(await focusRing(page)).toBe('ring');
  await snapshot(page, 'delete-account-question');
  await page.keyboard.press('Enter');
  await expect(dialog).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Тимур' })).toBeVisible();

  // The same with a mouse: the dialog still shows where Enter goes.
  await remove.click();
  await expect(cancel).toBeFocused();
  expect(await focusRing(page)).toBe('ring');
  await page.keyboard.press('Escape');
});

test('details at first sight: no outward arrow for an inner link, own pictures, a new user starts afresh', async ({
  page,
}) => {
  test.setTimeout(180_000); // signing in and walking the settings on a shared machine
  await page.goto('/');
  await signInAs(page, 'Лиза');
  const sections = page.getByRole('navigation', { name: 'Разделы' });
  await expect(page.getByRole('button', { name: 'Открыть комнаты' }).locator('svg')).toHaveCount(0);

  // Every placeholder draws its own picture.
  const pictures = new Map<string, string>();
  const picture = async (where: string) => {
    const src = await page.locator('.zeyo-empty__picture').first().getAttribute('src');
    pictures.set(where, src!);
  };
  await sections.getByRole('button', { name: 'Профиль' }).click();
  await picture('Профиль');
  await sections.getByRole('button', { name: 'Группы' }).click();
  await picture('Группы');
  await sections.getByRole('button', { name: 'Главная' }).click();
  // The home section is built now: its cards, or a calm empty picture of its own.
  await expect(page.locator('.home, .zeyo-empty__picture').first()).toBeVisible();
  if ((await page.locator('.zeyo-empty__picture').count()) > 0) await picture('Главная');
  await page.keyboard.press('Control+5');
  const menu = page.getByRole('navigation', { name: 'Разделы настроек' });
  for (const name of ['Конфиденциальность', 'Уведомления', 'Говорилка']) {
    const item = menu.getByRole('button', { name });
    if ((await item.count()) === 0) continue;
    await item.click();
    if ((await page.locator('.zeyo-empty__picture').count()) === 0) continue; // the page is built now
    await picture(name);
  }
  expect(pictures.size).toBeGreaterThanOrEqual(2);
  expect(new Set(pictures.values()).size, JSON.stringify([...pictures])).toBe(pictures.size);

  // Liza leaves on the settings; Mark signs in on this computer and starts on «Комнаты».
  await menu.getByRole('button', { name: 'Аккаунт' }).click();
  await page.getByRole('button', { name: 'Выйти из аккаунта' }).click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Выйти' }).click();
  await expect(page.getByRole('heading', { name: 'Вход' })).toBeVisible();
  await signInAs(page, 'Марк');
  await expect(page.locator('.frame-toolbar__title')).toHaveText('Комнаты');
  await expect(sections.getByRole('button', { name: 'Комнаты' })).toHaveAttribute('aria-current', 'page');
});
