import type { Browser, Page } from '@playwright/test';
import { createRequire } from 'node:module';
import { signInAs as signInOnService } from '../../localservice/test-support/session.ts';
import { foldChat } from '../rooms/chat/chat-view';
import type { RoomMessage } from '../rooms/chat/records';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

// Two people in one room, each in a browser context of their own: Лиза hosts, Марк watches.

const M = '\u2063';

// The stand-in's own SQLite driver, to plant what a less careful service might have let through.
interface Sqlite {
  prepare(sql: string): { run(...args: unknown[]): unknown };
  close(): void;
}
const Database = createRequire(import.meta.url)('../../localservice/node_modules/better-sqlite3') as new (
  file: string,
) => Sqlite;

interface Pair {
  liza: Page;
  mark: Page;
  code: string;
  close(): Promise<void>;
}

test.describe.configure({ timeout: 180_000 });

let rooms = 0;
async function pairInRoom(browser: Browser, service: Service): Promise<Pair> {
  const code = `CHAT${++rooms}`;
  await service.control('POST', 'rooms', {
    code,
    name: 'Чат вдвоём',
    host_id: 'demo-liza',
    participant_ids: ['demo-mark'],
    video: { source_value: 'https://vk.com/video-1_2', title: 'Клип' },
  });
  const contexts = [await browser.newContext(), await browser.newContext()];
  const pages: Page[] = [];
  for (const [ctx, who] of [
    [contexts[0], 'Лиза'],
    [contexts[1], 'Марк'],
  ] as const) {
    const page = await ctx.newPage();
    await page.goto('/');
    await signInAs(page, who);
    await page.goto(`/room/${code.toLowerCase()}`);
    // Two browsers and a player on two shared cores: connecting may take a while.
    await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
    pages.push(page);
  }
  return {
    liza: pages[0],
    mark: pages[1],
    code,
    close: async () => {
      for (const c of contexts) await c.close();
    },
  };
}

const tokens = new Map<string, string>();
async function api(service: Service, who: string, method: string, path: string, body?: unknown) {
  if (!tokens.has(who)) tokens.set(who, (await signInOnService(service.origin, who)).access_token);
  const access_token = tokens.get(who);
  const res = await fetch(`${service.origin}/zeyo-api/${path}`, {
    method,
    headers: { authorization: `Bearer ${access_token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, json: text ? JSON.parse(text) : null };
}

const chat = (page: Page) => page.getByRole('region', { name: 'Чат комнаты' });

async function say(page: Page, text: string) {
  const box = chat(page).getByRole('textbox', { name: 'Сообщение' });
  await box.fill(text);
  await box.press('Enter');
  await expect(box).toHaveValue('');
}

test('a poll launched by the host, voted by a guest and closed shows its result to both', async ({
  browser,
  service,
}) => {
  const { liza, mark, close } = await pairInRoom(browser, service);
  // Only the host has the button.
  await expect(chat(mark).getByRole('button', { name: 'Запустить голосование' })).toHaveCount(0);
  await chat(liza).getByRole('button', { name: 'Запустить голосование' }).click();
  const dialog = liza.getByRole('dialog', { name: 'Новое голосование' });
  await expect(dialog.getByLabel('Вопрос')).toHaveValue('Что смотрим дальше?');
  const launch = dialog.getByRole('button', { name: 'Запустить' });
  await expect(launch).toBeDisabled();
  await dialog.getByRole('textbox', { name: 'Вариант 1' }).fill('Дюна');
  await dialog.getByRole('textbox', { name: 'Вариант 2' }).fill('Алиса');
  await snapshot(liza, 'chat-poll-composer');
  await launch.click();
  await expect(dialog).toHaveCount(0);

  const card = (page: Page, name = 'Голосование') => chat(page).getByRole('region', { name, exact: true });
  await expect(card(mark).getByText('Что смотрим дальше?')).toBeVisible();
  await card(mark).getByRole('button', { name: /Алиса/ }).click();
  await expect(card(liza).getByRole('button', { name: /Алиса/ })).toContainText('1');
  await expect(card(mark).getByRole('button', { name: /Алиса/ })).toHaveAttribute('aria-pressed', 'true');
  // The guest may not close it; the host may.
  await expect(card(mark).getByRole('button', { name: 'Завершить голосование' })).toHaveCount(0);
  await card(liza).getByRole('button', { name: 'Завершить голосование' }).click();
  for (const page of [liza, mark]) {
    const closed = card(page, 'Голосование завершено');
    await expect(closed.getByRole('button', { name: /Алиса/ })).toContainText('Победил');
    await expect(closed.getByRole('button', { name: /Дюна/ })).toBeDisabled();
    await expect(closed.getByText('1 голос')).toBeVisible();
  }
  await snapshot(mark, 'chat-poll-closed');
  await close();
});

test('a reaction shows on both and a second click takes it back', async ({ browser, service }) => {
  const { liza, mark, close } = await pairInRoom(browser, service);
  await say(mark, 'Смотрим?');
  const bubble = (page: Page) => chat(page).locator('.msg', { hasText: 'Смотрим?' });
  await bubble(liza).hover();
  await bubble(liza).getByRole('button', { name: 'Реакция 🔥' }).click();
  for (const page of [liza, mark])
    await expect(bubble(page).getByRole('button', { name: '🔥 1' })).toBeVisible();
  await expect(bubble(liza).getByRole('button', { name: '🔥 1' })).toHaveAttribute('aria-pressed', 'true');
  await expect(bubble(mark).getByRole('button', { name: '🔥 1' })).toHaveAttribute('aria-pressed', 'false');
  await snapshot(liza, 'chat-reaction');
  await bubble(liza).getByRole('button', { name: '🔥 1' }).click();
  for (const page of [liza, mark]) await expect(bubble(page).locator('.msg__pill')).toHaveCount(0);
  await close();
});

test('a moment chip seeks the room to its moment', async ({ browser, service }) => {
  const { liza, mark, code, close } = await pairInRoom(browser, service);
  const posted = await api(service, 'demo-mark', 'POST', `rooms/${code}/messages`, {
    text: `${M}m:83.4${M}вот тут`,
    type: 'user',
    wire_payload: { kind: 'moment', seconds: 83.4, text: 'вот тут' },
  });
  expect(posted.status).toBe(200);
  await expect(chat(mark).getByText('вот тут')).toBeVisible();
  await chat(liza).getByRole('button', { name: 'Момент 1:23' }).click();
  await expect
    .poll(
      async () => (await api(service, 'demo-liza', 'GET', `rooms/${code}/playback`)).json?.anchor_position_ms,
    )
    .toBe(83400);
  await close();
});

test('holding a flying reaction for 3 s posts 8 and flies on the other screen', async ({
  browser,
  service,
}) => {
  const { liza, mark, code, close } = await pairInRoom(browser, service);
  await chat(liza).getByRole('button', { name: 'Реакции на видео: клик — одна, удержание — поток' }).click();
  const bar = chat(liza).getByRole('group', { name: 'Реакции на видео: клик — одна, удержание — поток' });
  const box = (await bar.boundingBox())!;
  // Her page's clock is held and moved by hand, so that a loaded machine cannot stretch the hold.
  await liza.clock.install();
  await liza.clock.pauseAt(Date.now() + 1000);
  // The third cell of eight: 🔥.
  await liza.mouse.move(box.x + box.width * (2.5 / 8), box.y + box.height / 2);
  await liza.mouse.down();
  await liza.clock.runFor(350 + 3000);
  await liza.mouse.up();
  await liza.clock.resume();
  await expect(mark.locator('.reaction-layer__flight').first()).toBeVisible();
  if (process.env.ZEYO_SCREENSHOTS)
    await mark.screenshot({ path: `${process.env.ZEYO_SCREENSHOTS}/chat-reactions-flying.png` });
  const sent = async () => {
    const list = (await api(service, 'demo-mark', 'GET', `rooms/${code}/messages`)).json as RoomMessage[];
    return list.filter((m) => m.text.startsWith(`${M}r:`) && m.text.endsWith('🔥')).length;
  };
  await expect.poll(sent).toBe(8);
  await liza.waitForTimeout(1000);
  expect(await sent()).toBe(8);
  await close();
});

test('a note stays on both clients when someone other than its author or the host deletes it', async ({
  browser,
  service,
}) => {
  const { code, close } = await pairInRoom(browser, service);
  await api(service, 'demo-anya', 'POST', `rooms/${code}/participants`, { display_name: 'Аня' });
  const note = await api(service, 'demo-mark', 'POST', `rooms/${code}/messages`, {
    text: `${M}nt:{"a":"c","t":"лучшая сцена"}`,
    type: 'user',
  });
  expect(note.status).toBe(200);
  const noteId = note.json[0].id as string;
  const refused = await api(service, 'demo-anya', 'POST', `rooms/${code}/messages`, {
    text: `${M}nt:{"a":"d","id":"${noteId}"}`,
    type: 'user',
  });
  expect(refused.status).toBe(403);
  expect(refused.json.detail).toBe('Удалить заметку может её автор или ведущий.');

  // A delete that got past a less careful service still changes nothing for anyone.
  const db = new Database(service.dbPath);
  db.prepare(
    `INSERT INTO room_messages (id, room_code, user_id, display_name, text, type, wire_payload, reply_to_id,
     created_at) VALUES ('crafted-delete', ?, 'demo-anya', 'Аня', ?, 'user', NULL, NULL, ?)`,
  ).run(code, `${M}nt:{"a":"d","id":"${noteId}"}`, new Date().toISOString());
  db.close();
  // The history each of them is served folds, as every client folds it, to the note still there.
  for (const who of ['demo-liza', 'demo-mark']) {
    const history = (await api(service, who, 'GET', `rooms/${code}/messages`)).json as RoomMessage[];
    expect(history.some((m) => m.id === 'crafted-delete')).toBe(true);
    const view = foldChat(history, new Set(), { ownerId: 'demo-liza', now: Date.now() });
    expect(view.notes.map((n) => n.text)).toEqual(['лучшая сцена']);
  }
  await close();
});
