import { test as base, expect, type Page } from '@playwright/test';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { testRoute } from '../../localservice/test-support/session.ts';
import { startLocalService, type LocalService } from '../../localservice/test-support/start.ts';

const webDist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../dist');

export interface Service extends LocalService {
  /** Calls a test control route of the stand-in. */
  control(method: 'POST' | 'DELETE', route: string, body?: unknown): Promise<void>;
}

// One stand-in per worker, with its own data file and test secret, serving the built interface.
export const test = base.extend<object, { service: Service }>({
  service: [
    // eslint-disable-next-line no-empty-pattern -- Playwright requires the destructuring form
    async ({}, provide) => {
      const svc = await startLocalService({ webDist });
      const control: Service['control'] = async (method, route, body) => {
        const { status, json } = await testRoute(svc, method, route, body);
        if (status < 200 || status > 299)
          throw new Error(`test route ${route}: ${status} ${JSON.stringify(json)}`);
      };
      await provide({ ...svc, control });
      await svc.stop();
    },
    { scope: 'worker' },
  ],
  baseURL: async ({ service }, provide) => provide(service.origin),
});

export { expect };

/** Saves a picture of the page when ZEYO_SCREENSHOTS names a folder (for looking at the screens). */
export async function snapshot(page: Page, name: string): Promise<void> {
  const dir = process.env.ZEYO_SCREENSHOTS;
  if (!dir) return;
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(2500); // let the hero's sign light up
  await page.screenshot({ path: path.join(dir, `${name}.png`), fullPage: true });
}

/** Waits until nothing covers the page (the start splash keeps the content inert while it shows). */
export async function settled(page: Page): Promise<void> {
  await expect(page.locator('[inert]')).toHaveCount(0);
}

/** Ticks both consents and starts the sign-in through the local identity page. */
export async function openIdentityPage(page: Page, provider = 'Войти с Яндекс ID'): Promise<void> {
  await settled(page);
  await page.getByRole('checkbox', { name: /согласие на обработку персональных данных/ }).check();
  await page.getByRole('checkbox', { name: /показывать мой профиль/ }).check();
  await page.getByRole('button', { name: provider }).click();
  await expect(page).toHaveTitle(/Локальный вход/);
}

/** Signs a demo account in through the local identity page and waits for the frame, splash gone. */
export async function signInAs(page: Page, who: string): Promise<void> {
  await openIdentityPage(page);
  await page.getByRole('button', { name: `Войти как ${who}` }).click();
  await expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible();
  await expect(page.locator('.start-splash')).toHaveCount(0);
}

/** The id of the signed-in user, as the interface cached it. */
export async function signedInUserId(page: Page): Promise<string> {
  const id = await page.evaluate(() => JSON.parse(localStorage.getItem('zeyo.cachedUser') ?? '{}').id);
  expect(typeof id).toBe('string');
  return id as string;
}
