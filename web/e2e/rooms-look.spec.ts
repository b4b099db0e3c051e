import type { Locator, Page } from '@playwright/test';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

// How the room looks to a person in it: emoji drawn in colour, and the newest chat line in full view.

test.describe.configure({ timeout: 180_000 });

const tokens = new Map<string, string>();
async function api(service: Service, who: string, method: string, path: string, body?: unknown) {
  if (!tokens.has(who)) tokens.set(who, (await signInOnService(service.origin, who)).access_token);
  const res = await fetch(`${service.origin}/zeyo-api/${path}`, {
    method,
    headers: { authorization: `Bearer ${tokens.get(who)}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(res.status, `${method} ${path}`).toBeLessThan(300);
  return res.json() as Promise<{ id: string }[]>;
}

let rooms = 0;
/** Лиза in a room of her own with Марк in it, the page opened on the room. */
async function lizaInRoom(page: Page, service: Service, size?: { width: number; height: number }) {
  const code = `LOOK${++rooms}`;
  await service.control('POST', 'rooms', {
    code,
    name: 'Смотрим вместе',
    host_id: 'demo-liza',
    participant_ids: ['demo-mark'],
    video: { source_value: 'https://vk.com/video-1_2', title: 'Клип' },
  });
  await page.goto('/');
  await signInAs(page, 'Лиза');
  // A small window hides the sections list that signing in waits for: sized once signed in.
  if (size) await page.setViewportSize(size);
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
  return code;
}

const chat = (page: Page) => page.getByRole('region', { name: 'Чат комнаты' });

/**
 * The share of an element's drawn pixels that are clearly coloured. A missing glyph's box or a
 * black-and-white fallback has none; a colour emoji is mostly colour.
 */
async function colouredShare(page: Page, el: Locator): Promise<number> {
  const png = (await el.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, img.width, img.height).data;
    let coloured = 0;
    for (let i = 0; i < px.length; i += 4) {
      const [r, g, b] = [px[i], px[i + 1], px[i + 2]];
      if (Math.max(r, g, b) - Math.min(r, g, b) > 90) coloured += 1;
    }
    return coloured / (px.length / 4);
  }, png);
}

test('reactions draw as colour emoji, the product’s and others’', async ({ page, service }) => {
  const code = await lizaInRoom(page, service);
  const [said] = await api(service, 'demo-mark', 'POST', `rooms/${code}/messages`, { text: 'Вот это кадр' });
  const M = '\u2063';
  for (const [who, emoji] of [
    ['demo-mark', '🔥'],
    ['demo-liza', '🇷🇺'], // not in the menu: another client's picker offers it
  ]) {
    await api(service, who, 'POST', `rooms/${code}/messages`, {
      text: `${M}mr:${said.id}${M}${emoji}`,
      wire_payload: { kind: 'message_reaction', message_id: said.id, emoji },
    });
  }
  const bubble = chat(page).locator('.msg', { hasText: 'Вот это кадр' });
  for (const emoji of ['🔥', '🇷🇺']) {
    const pill = bubble.getByRole('button', { name: `${emoji} 1` });
    await expect(pill).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    const glyph = pill.locator('span').first();
    expect(await colouredShare(page, glyph), `${emoji} drawn in colour`).toBeGreaterThan(0.15);
  }
  // The same check fails for plain text of the same size, so it tells colour from a box.
  expect(await colouredShare(page, chat(page).getByText('Вот это кадр'))).toBeLessThan(0.02);
  await bubble.hover();
  await page.screenshot({ path: '/tmp/room-emoji.png' });
});

/** How far the newest chat row's bottom is above the list's visible bottom (negative: cut off). */
const lastRowClearance = (page: Page) =>
  page.evaluate(() => {
    const list = document.querySelector('.chat-list')!;
    const rows = list.querySelectorAll('.msg, .chat-list__system');
    const last = rows[rows.length - 1].getBoundingClientRect();
    const box = list.getBoundingClientRect();
    const border = parseFloat(getComputedStyle(list).borderBottomWidth) || 0;
    return Math.round((box.bottom - border - last.bottom) * 10) / 10;
  });

test('the newest chat line is in full view at the bottom, also in a small window', async ({
  page,
  service,
}) => {
  const code = await lizaInRoom(page, service, { width: 900, height: 700 });
  const long = 'Очень длинная реплика, которая занимает несколько строк в узкой колонке чата, '.repeat(3);
  for (let i = 0; i < 30; i++) {
    await api(service, i % 2 ? 'demo-mark' : 'demo-liza', 'POST', `rooms/${code}/messages`, {
      text: i % 5 === 4 ? `${i} ${long}` : `Реплика ${i}`,
    });
  }
  await expect(chat(page).locator('.msg').last()).toContainText('29 Очень длинная');
  await expect.poll(() => lastRowClearance(page)).toBeGreaterThanOrEqual(0);

  // A long line from someone else while the reader is at the bottom.
  await api(service, 'demo-mark', 'POST', `rooms/${code}/messages`, { text: `новая ${long}` });
  await expect(chat(page).locator('.msg').last()).toContainText('новая Очень длинная');
  await expect.poll(() => lastRowClearance(page)).toBeGreaterThanOrEqual(0);

  // The reply bar above the composer takes room from the list.
  const lastBubble = chat(page).locator('.msg').last();
  await lastBubble.hover();
  await lastBubble.getByRole('button', { name: 'Ответить' }).click();
  await expect(chat(page).getByRole('button', { name: 'Отменить ответ' })).toBeVisible();
  await expect.poll(() => lastRowClearance(page)).toBeGreaterThanOrEqual(0);
  await snapshot(page, 'room-chat-900-reply');
});

test('Escape closes the notes panel, then cancels the reply under it, before anything else', async ({
  page,
  service,
}) => {
  const code = await lizaInRoom(page, service);
  await api(service, 'demo-mark', 'POST', `rooms/${code}/messages`, { text: 'На что ответить' });
  const bubble = chat(page).locator('.msg', { hasText: 'На что ответить' });
  await bubble.hover();
  await bubble.getByRole('button', { name: 'Ответить' }).click();
  const cancel = chat(page).getByRole('button', { name: 'Отменить ответ' });
  await expect(cancel).toBeVisible();
  await snapshot(page, 'room-reply');

  // The panel covers the column; the reply waits beneath it.
  await page.getByRole('button', { name: 'Заметки' }).click();
  const notes = page.getByRole('region', { name: 'Заметки' });
  await notes.getByRole('textbox', { name: 'Текст заметки' }).fill('лучшая сцена');
  await notes.getByRole('button', { name: 'Добавить' }).click();
  await expect(notes.getByText('лучшая сцена')).toBeVisible();
  await snapshot(page, 'room-notes');

  await page.keyboard.press('Escape');
  await expect(notes).toHaveCount(0);
  await expect(cancel).toBeVisible();
  // The focus went away with the panel; Escape still reaches the reply, not the room's way out.
  await page.keyboard.press('Escape');
  await expect(cancel).toHaveCount(0);
  await expect(page.getByRole('alertdialog')).toHaveCount(0);
  await expect(chat(page).getByText('На что ответить')).toBeVisible();
  await expect(page).toHaveURL(new RegExp(`/room/${code}$`, 'i'));
  await snapshot(page, 'room-reply-cancelled');
});
