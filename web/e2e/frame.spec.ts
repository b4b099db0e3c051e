import { expect, signInAs, snapshot, test } from './fixtures';
import type { Page } from '@playwright/test';

const title = (page: Page) => page.locator('.frame-toolbar__title');

test('section shortcuts, back keys and the text-field rule for Escape', async ({ page }) => {
  await page.goto('/');
  await signInAs(page, 'Аня');
  await expect(title(page)).toHaveText('Комнаты');
  await expect(page.getByRole('searchbox', { name: 'Поиск комнат' })).toBeVisible();
  await snapshot(page, 'frame-wide');

  await page.keyboard.press('Control+5');
  await expect(title(page)).toHaveText('Настройки');
  await expect(page.getByRole('navigation', { name: 'Разделы настроек' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Настройки' })).toHaveAttribute('aria-current', 'page');

  await page.keyboard.press('Control+2');
  await expect(title(page)).toHaveText('Комнаты');
  await page.keyboard.press('Control+Shift+5');
  await page.keyboard.press('Control+Alt+5');
  await expect(title(page)).toHaveText('Комнаты');

  // A page on top of the section: back by Escape, unless the focus is in a text field.
  await page.getByRole('button', { name: 'Поиск' }).click();
  await expect(title(page)).toHaveText('Поиск');
  await expect(page.getByRole('button', { name: 'Назад' })).toBeVisible();
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.setAttribute('aria-label', 'Поле');
    document.getElementById('frame-content')!.prepend(input);
  });
  await page.getByLabel('Поле').focus();
  await page.keyboard.press('Escape');
  await expect(title(page)).toHaveText('Поиск');
  await page.getByLabel('Поле').blur();
  await page.keyboard.press('Escape');
  await expect(title(page)).toHaveText('Комнаты');
  await expect(page.getByRole('button', { name: 'Назад' })).toHaveCount(0);

  await page.getByRole('button', { name: 'Уведомления' }).click();
  await page.getByRole('button', { name: 'Сообщения' }).click();
  await expect(title(page)).toHaveText('Сообщения');
  await page.keyboard.press('Alt+ArrowLeft');
  await expect(title(page)).toHaveText('Уведомления');
  await page.getByRole('button', { name: 'Назад' }).click();
  await expect(title(page)).toHaveText('Комнаты');
});

test('below 1050 pixels the sidebar becomes a menu behind "Разделы"', async ({ page }) => {
  await page.goto('/');
  await signInAs(page, 'Марк');
  const sidebar = page.getByRole('navigation', { name: 'Разделы' });
  const menu = page.getByRole('button', { name: 'Разделы' });
  await expect(menu).toHaveCount(0);

  await page.setViewportSize({ width: 1000, height: 720 });
  await expect(sidebar).toHaveCount(0);
  await expect(menu).toBeVisible();
  await snapshot(page, 'frame-compact');
  await menu.click();
  await expect(sidebar).toBeVisible();
  // Short window: no room for the card.
  await expect(page.getByText('Вместе интереснее')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(sidebar).toHaveCount(0);
  await menu.click();
  await sidebar.getByRole('button', { name: /Друзья/ }).click();
  await expect(title(page)).toHaveText('Друзья');
  await expect(sidebar).toHaveCount(0);

  await page.setViewportSize({ width: 1280, height: 860 });
  await expect(sidebar).toBeVisible();
  await expect(menu).toHaveCount(0);
  await expect(page.getByText('Вместе интереснее')).toBeVisible();
});

test('theme and accent apply at once and survive a reload; dialogs keep the focus inside', async ({
  page,
}) => {
  await page.goto('/');
  await signInAs(page, 'Лиза');
  await page.keyboard.press('Control+5');
  await page
    .getByRole('navigation', { name: 'Разделы настроек' })
    .getByRole('button', { name: 'Интерфейс' })
    .click();

  const root = page.locator('html');
  const accentStart = () =>
    page.evaluate(() => document.documentElement.style.getPropertyValue('--accent-start'));
  await expect(root).toHaveAttribute('data-theme', 'dark');
  await page.getByRole('radio', { name: 'Светлая' }).click();
  await expect(root).toHaveAttribute('data-theme', 'light');
  await page.getByRole('radio', { name: 'Цвет 3' }).click();
  await expect(page.getByRole('radio', { name: 'Цвет 3' })).toHaveAttribute('aria-checked', 'true');
  expect(await accentStart()).toBe('rgb(56 179 115)');
  await page.getByRole('switch', { name: 'Анимации' }).click();
  await expect(root).toHaveAttribute('data-motion', 'off');
  await snapshot(page, 'settings-interface-light');

  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible();
  await expect(root).toHaveAttribute('data-theme', 'light');
  await expect(root).toHaveAttribute('data-motion', 'off');
  expect(await accentStart()).toBe('rgb(56 179 115)');
  // The settings page chosen last is not remembered across a reload; the section is not either.
  await expect(title(page)).toHaveText('Комнаты');

  // "Системная" follows the system scheme.
  await page.keyboard.press('Control+5');
  await page
    .getByRole('navigation', { name: 'Разделы настроек' })
    .getByRole('button', { name: 'Интерфейс' })
    .click();
  await page.getByRole('radio', { name: 'Системная' }).click();
  await expect(root).toHaveAttribute('data-theme', 'dark');
  await page.emulateMedia({ colorScheme: 'light' });
  await expect(root).toHaveAttribute('data-theme', 'light');
  await page.getByRole('radio', { name: 'Тёмная' }).click();
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.emulateMedia({ colorScheme: 'light' });
  await expect(root).toHaveAttribute('data-theme', 'dark');

  // Focus moves into a dialog, Tab cycles inside it, and comes back when it closes.
  await page
    .getByRole('navigation', { name: 'Разделы настроек' })
    .getByRole('button', { name: 'Аккаунт' })
    .click();
  const signOut = page.getByRole('button', { name: 'Выйти из аккаунта' });
  await signOut.focus();
  await signOut.press('Enter');
  const dialog = page.getByRole('alertdialog', { name: 'Выйти из аккаунта?' });
  // A destructive question opens on the cancel button.
  await expect(dialog.getByRole('button', { name: 'Отмена' })).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(dialog.getByRole('button', { name: 'Выйти' })).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(dialog.getByRole('button', { name: 'Отмена' })).toBeFocused();
  await page.keyboard.press('Shift+Tab');
  await expect(dialog.getByRole('button', { name: 'Выйти' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(signOut).toBeFocused();
  await expect(title(page)).toHaveText('Настройки');
});
