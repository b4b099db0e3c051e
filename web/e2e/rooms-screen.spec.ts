import type { Browser, Page } from '@playwright/test';
import { signInAs as signInOnService, testRoute } from '../../localservice/test-support/session.ts';
import { expect, signInAs, snapshot, test, type Service } from './fixtures';

// The room screen around the player: cinema mode, the host's timer, and what happens on leaving.

// Several people signing in on a busy machine take a while.
test.describe.configure({ timeout: 300_000 });

/** This computer's clock runs 7 s ahead: a shared start must not care. */
const CLOCK_AHEAD = `(() => {
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + 7000;
})();`;

async function person(browser: Browser, who: string, code: string, scripts: string[] = []) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  for (const s of scripts) await ctx.addInitScript(s);
  const page = await ctx.newPage();
  await page.goto('/');
  // On a busy machine the frame can take longer than the helper waits for it.
  await signInAs(page, who).catch(() =>
    expect(page.getByRole('navigation', { name: 'Разделы' })).toBeVisible({ timeout: 60_000 }),
  );
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
  return { ctx, page };
}

async function clipRoom(service: Service, code: string, members: string[] = []) {
  await service.control('POST', 'rooms', {
    code,
    name: 'Вечер у Ани',
    host_id: 'demo-anya',
    participant_ids: members,
    video: { title: 'Клип', source_value: '/zeyo-media/clip-120s.mp4' },
  });
}

/** Аня's room bound to a catalogue film; answers the film's id. */
async function filmRoom(service: Service, code: string): Promise<string> {
  await clipRoom(service, code);
  const anya = await signInOnService(service.origin, 'demo-anya');
  const call = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${service.origin}/zeyo-api/${path}`, {
      method,
      headers: { authorization: `Bearer ${anya.access_token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    expect(res.status, `${method} ${path}`).toBeLessThan(300);
    return res.json() as Promise<{ id: string }>;
  };
  const film = await call('POST', 'films', { tmdb_id: 104 });
  await call('PUT', `rooms/${code}/current-film`, { film_id: film.id });
  return film.id;
}

async function setVerdict(service: Service, code: string, verdict: object) {
  const res = await testRoute(service, 'PUT', `rooms/${code}/watch-verdict`, {
    user_id: 'demo-anya',
    ...verdict,
  });
  expect(res.status).toBe(204);
}

const video = (page: Page) => page.locator('.player-host video');
const voiceBar = (page: Page) => page.locator('.voice-bar');
const composer = (page: Page) => page.getByRole('textbox', { name: 'Сообщение' });

/** When a player's video started, on the machine's own clock (untouched by any shift): now minus its position. */
const startedAt = (page: Page) =>
  video(page).evaluate((v: HTMLVideoElement) => ({
    playing: !v.paused,
    at: performance.timeOrigin + performance.now() - v.currentTime * 1000,
  }));

test('cinema mode by F or А keeps only the player and the unsent chat text; Escape brings the rest back', async ({
  browser,
  service,
}) => {
  await clipRoom(service, 'SCRN1');
  const { ctx, page } = await person(browser, 'Аня', 'SCRN1');
  await expect(voiceBar(page)).toBeVisible();
  await composer(page).fill('недописанное сообщение');
  await snapshot(page, 'room-1280');

  // In the text box the key is just a letter.
  await composer(page).press('f');
  await expect(composer(page)).toHaveValue('недописанное сообщениеf');
  await composer(page).press('Backspace');
  await composer(page).blur();

  // The Russian layout's А is the same physical key; the keyboard driver only knows the Latin layout.
  const russian = (key: string) =>
    page.evaluate((k) => {
      document.body.dispatchEvent(
        new KeyboardEvent('keydown', { key: k, code: 'KeyF', bubbles: true, cancelable: true }),
      );
    }, key);
  for (const key of ['f', 'F', 'а', 'А']) {
    if (key === 'а' || key === 'А') await russian(key);
    else await page.keyboard.press(key === 'F' ? 'Shift+F' : key);
    const exit = page.getByRole('button', { name: 'Выйти из кинорежима' });
    await expect(exit, key).toBeVisible();
    await expect(page.locator('.room-screen__side')).toHaveCount(0);
    await expect(voiceBar(page)).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Заметки' })).toHaveCount(0);
    await expect(video(page)).toBeVisible();
    if (key === 'f') await snapshot(page, 'room-cinema-1280');
    await page.keyboard.press('Escape');
    await expect(exit).toHaveCount(0);
    // Escape left cinema mode only; the room is still held.
    await expect(page.locator('.frame-toolbar__title')).toHaveText('Вечер у Ани');
    await expect(voiceBar(page)).toBeVisible();
    await expect(composer(page)).toHaveValue('недописанное сообщение');
  }

  // Ctrl+F is the browser's, not ours.
  await page.keyboard.press('Control+f');
  await expect(page.getByRole('button', { name: 'Выйти из кинорежима' })).toHaveCount(0);

  // The tile does the same, and the exit button brings the screen back.
  await page.getByRole('button', { name: 'Во весь экран' }).click();
  await page.getByRole('button', { name: 'Выйти из кинорежима' }).click();
  await expect(voiceBar(page)).toBeVisible();

  // The panels and the menu, at the usual size and at the smallest.
  await page.getByRole('button', { name: 'Заметки' }).click();
  await expect(page.getByRole('textbox', { name: 'Текст заметки' })).toBeFocused();
  await snapshot(page, 'room-notes-1280');
  await page.getByRole('button', { name: 'Таймер' }).click();
  await expect(page.getByRole('button', { name: /Отсчёт сейчас/ })).toBeVisible();
  await snapshot(page, 'room-timer-1280');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('button', { name: /Отсчёт сейчас/ })).toHaveCount(0);
  await page.setViewportSize({ width: 800, height: 540 });
  await snapshot(page, 'room-notes-800');
  await page.getByRole('button', { name: 'Что посмотрим?' }).click();
  await expect(page.getByRole('region', { name: 'Заметки' })).toHaveCount(0);
  await expect(page.getByRole('region', { name: 'Что посмотрим?' })).toBeVisible();
  await snapshot(page, 'room-discover-800');
  await page.getByRole('button', { name: 'Таймер' }).click();
  await snapshot(page, 'room-timer-800');
  await page.keyboard.press('Escape');
  await page.keyboard.press('f');
  await expect(page.getByRole('button', { name: 'Выйти из кинорежима' })).toBeVisible();
  await snapshot(page, 'room-cinema-800');
  await ctx.close();
});

test('notes: one added at the video’s moment reaches the other person, and its time seeks the room', async ({
  browser,
  service,
}) => {
  await clipRoom(service, 'SCRN2', ['demo-mark']);
  const anya = await person(browser, 'Аня', 'SCRN2');
  const mark = await person(browser, 'Марк', 'SCRN2');
  await anya.page.getByRole('button', { name: 'Заметки' }).click();
  await expect(
    anya.page.getByText('Заметок пока нет. Отметьте сцену — её увидят все в комнате.'),
  ).toBeVisible();
  await expect(anya.page.getByRole('checkbox', { name: /Прикрепить время 0:00/ })).toBeChecked();
  const box = anya.page.getByRole('textbox', { name: 'Текст заметки' });
  await box.fill('  здесь лучшая сцена  ');
  await box.press('Enter');
  await expect(box).toHaveValue('');

  await mark.page.getByRole('button', { name: 'Заметки' }).click();
  const note = mark.page.locator('.note');
  await expect(note).toContainText('здесь лучшая сцена');
  await expect(note.getByRole('button', { name: 'Перемотать сюда, 0:00' })).toBeVisible();
  // Марк neither wrote it nor hosts the room.
  await expect(note.getByRole('button', { name: 'Удалить заметку' })).toHaveCount(0);

  // A note without time has no chip; a click on a time chip takes the room there.
  await anya.page.getByRole('checkbox', { name: /Прикрепить время/ }).uncheck();
  await box.fill('без времени');
  await anya.page.getByRole('region', { name: 'Заметки' }).getByRole('button', { name: 'Добавить' }).click();
  await expect(mark.page.locator('.note').first()).toContainText('без времени');
  await expect(mark.page.locator('.note').first().locator('.note__time')).toHaveCount(0);
  await anya.page.locator('.player-bar').getByRole('button', { name: '+10 с' }).click();
  await expect(mark.page.locator('.player-bar')).toContainText('0:10');
  await mark.page.getByRole('button', { name: 'Перемотать сюда, 0:00' }).click();
  await expect(anya.page.locator('.player-bar')).toContainText('0:00 /');

  await anya.page.locator('.note').last().getByRole('button', { name: 'Удалить заметку' }).click();
  await expect(mark.page.locator('.note')).toHaveCount(1);
  await anya.ctx.close();
  await mark.ctx.close();
});

test('«Отсчёт сейчас» starts every video 3.4 s after the press, together, with one clock 7 s ahead', async ({
  browser,
  service,
}) => {
  await clipRoom(service, 'SCRN3', ['demo-mark', 'demo-liza']);
  const anya = await person(browser, 'Аня', 'SCRN3');
  const mark = await person(browser, 'Марк', 'SCRN3');
  const liza = await person(browser, 'Лиза', 'SCRN3', [CLOCK_AHEAD]);
  const everyone = [anya.page, mark.page, liza.page];
  for (const p of everyone) {
    await expect(p.locator('.player-bar')).toContainText('0:00 / 2:00 · пауза', { timeout: 20_000 });
  }
  // Only the host has the timer.
  await expect(mark.page.getByRole('button', { name: 'Таймер' })).toHaveCount(0);

  await anya.page.getByRole('button', { name: 'Таймер' }).click();
  const start = anya.page.getByRole('button', { name: /Отсчёт сейчас/ });
  await start.evaluate((b) =>
    b.addEventListener('click', () => {
      (window as unknown as { pressedAt: number }).pressedAt = performance.timeOrigin + performance.now();
    }),
  );
  await start.click();
  const pressedAt = await anya.page.evaluate(() => (window as unknown as { pressedAt: number }).pressedAt);
  await expect(anya.page.getByRole('button', { name: /Отсчёт сейчас/ })).toHaveCount(0);

  await anya.page.waitForTimeout(6000);
  const starts = await Promise.all(everyone.map(startedAt));
  const names = ['Аня', 'Марк', 'Лиза (+7 с)'];
  const after = starts.map((s, i) => `${names[i]} ${Math.round(s.at - pressedAt)} ms`).join(', ');
  for (const [i, s] of starts.entries()) {
    expect(s.playing, names[i]).toBe(true);
    expect(Math.abs(s.at - pressedAt - 3400), `started after the press: ${after}`).toBeLessThan(300);
    expect(Math.abs(s.at - starts[0].at), `${names[i]} against Аня: ${after}`).toBeLessThan(300);
  }
  for (const p of [anya, mark, liza]) await p.ctx.close();
});

test('a "watched" answer given while the service answers 503 waits and is sent once when it is back', async ({
  browser,
  service,
}) => {
  const filmId = await filmRoom(service, 'SCRN4');
  const { ctx, page } = await person(browser, 'Аня', 'SCRN4');
  await setVerdict(service, 'SCRN4', { verdict: 'ask', completion: 0.62, largest_gap_seconds: 2400 });
  const sent: number[] = [];
  page.on('response', (r) => {
    if (r.request().method() === 'POST' && r.url().endsWith(`/films/${filmId}/watched`))
      sent.push(r.status());
  });

  await page.getByRole('button', { name: 'Выйти', exact: false }).first().click();
  await page
    .getByRole('alertdialog', { name: 'Выйти из комнаты?' })
    .getByRole('button', { name: 'Выйти' })
    .click();
  const question = page.getByRole('alertdialog', { name: 'Итог просмотра' });
  await expect(question).toBeVisible();
  await expect(question).toContainText('Посмотрено около 62%, были большие перемотки. Ответ поможет');
  await snapshot(page, 'watch-question');

  await service.control('POST', 'faults', { path_prefix: '/zeyo-api/' });
  await question.getByRole('button', { name: 'Нет, не до конца' }).click();
  await expect(question).toHaveCount(0);
  await expect.poll(() => sent).toEqual([503]);
  const pending = () => page.evaluate(() => localStorage.getItem('zeyo.pendingWatched.demo-anya'));
  expect(await pending()).toBe(JSON.stringify({ [filmId]: false }));

  // The service comes back; the health probe notices, and the answer goes out once.
  await service.control('DELETE', 'faults');
  await expect.poll(() => sent, { timeout: 40_000 }).toEqual([503, 204]);
  await expect.poll(pending).toBeNull();
  // Seen again, the page flushes again: there is nothing left to send.
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await page.waitForTimeout(1000);
  expect(sent).toEqual([503, 204]);

  const anya = await signInOnService(service.origin, 'demo-anya');
  const mark = await fetch(`${service.origin}/zeyo-api/films/${filmId}/watched`, {
    headers: { authorization: `Bearer ${anya.access_token}` },
  });
  expect(await mark.json()).toEqual({ watched: false });
  await ctx.close();
});

test('the evening card shows once; leaving again shows nothing', async ({ browser, service }) => {
  await clipRoom(service, 'SCRN5');
  await service.control('POST', 'evenings', {
    user_id: 'demo-anya',
    room_name: 'Вечер у Ани: 100% «кино»',
    room_code: 'SCRN5',
  });
  const { ctx, page } = await person(browser, 'Аня', 'SCRN5');
  const leave = async () => {
    await page.getByRole('button', { name: 'Назад' }).click();
    await expect(page.locator('.frame-toolbar__title')).not.toHaveText('Вечер у Ани');
  };
  await leave();
  const card = page.getByRole('dialog', { name: 'Ваш вечер' });
  await expect(card).toBeVisible({ timeout: 10_000 });
  const picture = card.getByRole('img', { name: 'Карточка вечера' });
  await expect
    .poll(() => picture.evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth))
    .toBeGreaterThan(0);
  await expect(card.getByRole('button', { name: /Поделиться|Сохранить картинку/ })).toBeVisible();
  await snapshot(page, 'evening-card');
  await card.getByRole('button', { name: 'Закрыть' }).click();
  await expect(card).toHaveCount(0);

  await page.goto('/room/scrn5');
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 30_000 });
  await leave();
  // Both looks (1.2 s and 3 s later) are over.
  await page.waitForTimeout(5500);
  await expect(card).toHaveCount(0);
  await ctx.close();
});
