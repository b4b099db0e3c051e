import type { Browser, BrowserContext, Page } from '@playwright/test';
import { expect, snapshot, test, type Service } from './fixtures.ts';
import { api, IN_VOICE_NAMESPACE, launchWithMicrophone, person, tone, voiceRoom } from './voice-support.ts';

// The voice bar with real voice: each person in a Chromium of their own whose microphone plays a
// tone of its own, talking through the stand-in's voice server on loopback.

test.skip(!IN_VOICE_NAMESPACE, 'runs inside its own network namespace (scripts/test-voice.sh)');
// Two sign-ins and two browsers per test on a shared two-core machine.
test.describe.configure({ timeout: 240_000 });

// One browser per microphone for the whole file (a launch is slow here); a fresh context per person.
const browsers = new Map<number | null, Promise<Browser>>();
const contexts: BrowserContext[] = [];
const browserFor = (hz: number | null): Promise<Browser> => {
  let b = browsers.get(hz);
  if (!b) browsers.set(hz, (b = launchWithMicrophone(hz === null ? null : tone(hz))));
  return b;
};
test.afterEach(async () => {
  await Promise.all(contexts.splice(0).map((c) => c.close()));
});
test.afterAll(async () => {
  await Promise.all([...browsers.values()].map(async (b) => (await b).close()));
  browsers.clear();
});

type Mode = 'pushToTalk' | 'openMicrophone' | 'hybrid';

/**
 * Someone at their own computer, in the room. Signed in through the service beside the interface
 * (the sign-in screens have tests of their own).
 */
async function enter(
  service: Service,
  userId: string,
  code: string,
  hz: number | null,
  mode: Mode = 'pushToTalk',
): Promise<Page> {
  const { token } = await person(service, userId);
  const context = await (
    await browserFor(hz)
  ).newContext({
    baseURL: service.origin,
    locale: 'ru-RU',
    colorScheme: 'dark',
    viewport: { width: 1280, height: 800 },
  });
  contexts.push(context);
  await context.addInitScript(
    ([t, m]) => {
      if (!localStorage.getItem('zeyo.secure.auth_token')) localStorage.setItem('zeyo.secure.auth_token', t);
      if (!localStorage.getItem('zeyo.voice'))
        localStorage.setItem('zeyo.voice', JSON.stringify({ mode: m }));
    },
    [token, mode],
  );
  const page = await context.newPage();
  await page.goto(`/room/${code.toLowerCase()}`);
  await expect(page.getByRole('status', { name: 'На связи с комнатой' })).toBeVisible({ timeout: 60_000 });
  return page;
}

const bar = (page: Page) => page.getByRole('region', { name: 'Говорилка' });
const status = (page: Page) => bar(page).getByRole('status');

/**
 * The loudest frequency (Hz) and its level (dB) in what the page plays from others, measured on the
 * received tracks of its hidden audio elements; level -Infinity while nothing is attached.
 */
async function listen(page: Page): Promise<{ hz: number; db: number }> {
  return page.evaluate(() => {
    type Probe = { analyser: AnalyserNode; ctx: AudioContext };
    const w = window as unknown as { probes?: Map<MediaStreamTrack, Probe> };
    w.probes ??= new Map();
    let best = { hz: 0, db: -Infinity };
    for (const el of document.querySelectorAll('audio')) {
      const stream = el.srcObject instanceof MediaStream ? el.srcObject : null;
      for (const track of stream?.getAudioTracks() ?? []) {
        let probe = w.probes.get(track);
        if (!probe) {
          const ctx = new AudioContext({ sampleRate: 48000 });
          const analyser = ctx.createAnalyser();
          analyser.fftSize = 32768;
          analyser.smoothingTimeConstant = 0;
          ctx.createMediaStreamSource(new MediaStream([track])).connect(analyser);
          probe = { analyser, ctx };
          w.probes.set(track, probe);
        }
        const bins = new Float32Array(probe.analyser.frequencyBinCount);
        probe.analyser.getFloatFrequencyData(bins);
        for (let i = 1; i < bins.length; i++) {
          if (bins[i] > best.db)
            best = { hz: (i * probe.ctx.sampleRate) / probe.analyser.fftSize, db: bins[i] };
        }
      }
    }
    return best;
  });
}

const LOUD = -60;
const SILENT = -90;

async function expectTone(page: Page, hz: number): Promise<void> {
  await expect.poll(async () => (await listen(page)).db, { timeout: 20_000 }).toBeGreaterThan(LOUD);
  const heard = await listen(page);
  expect(Math.abs(heard.hz - hz), `heard ${heard.hz.toFixed(1)} Hz, expected ${hz} Hz`).toBeLessThanOrEqual(
    6,
  );
}

const expectSilence = (page: Page) =>
  expect.poll(async () => (await listen(page)).db, { timeout: 10_000 }).toBeLessThan(SILENT);

test('push-to-talk: silent until Ё is held, then the listener hears the tone and the bar names the speaker', async ({
  service,
}) => {
  const code = await voiceRoom(service, 'VBAR1', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', code, 440);
  const mark = await enter(service, 'demo-mark', code, 660);
  for (const p of [anya, mark]) await expect(status(p)).toHaveText('Голос подключён', { timeout: 30_000 });

  // Nothing is sent before the key: there is nothing to hear.
  await mark.waitForTimeout(1500);
  expect((await listen(anya)).db).toBeLessThan(SILENT);

  await mark.keyboard.down('Backquote');
  await expect(status(mark)).not.toHaveText('Голос подключён');
  await expect(bar(mark).getByRole('button', { name: /Говорю…/ })).toBeVisible();
  await expectTone(anya, 660);
  await expect(status(anya)).toHaveText('Говорит: Марк');
  await snapshot(anya, 'voice-speaking');

  await mark.keyboard.up('Backquote');
  await expectSilence(anya);
  await expect(status(anya)).toHaveText('Голос подключён');

  // The talk button works the same way while the pointer holds it.
  const talk = bar(anya).getByRole('button', { name: /Удерживайте, чтобы говорить/ });
  await talk.hover();
  await anya.mouse.down();
  await expectTone(mark, 440);
  await expect(status(mark)).toHaveText('Говорит: Аня');
  await anya.mouse.up();
  await expectSilence(mark);
});

test('a volume of 0 silences the element for that person and survives a reload', async ({ service }) => {
  const code = await voiceRoom(service, 'VBAR2', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', code, 440);
  const mark = await enter(service, 'demo-mark', code, 660, 'openMicrophone');
  await expect(status(mark)).toHaveText(/Микрофон включён — вас слышат|Говорит: Марк/, { timeout: 30_000 });
  await expectTone(anya, 660);

  const volumes = () => anya.evaluate(() => [...document.querySelectorAll('audio')].map((a) => a.volume));
  expect(await volumes()).toEqual([1]);
  await anya.getByRole('button', { name: /^\d+ человек/ }).click();
  await anya.getByRole('button', { name: 'Управление: Марк' }).click();
  await anya.getByRole('slider', { name: 'Громкость для меня' }).fill('0');
  await expect.poll(volumes).toEqual([0]);

  await anya.reload();
  await anya.goto(`/room/${code.toLowerCase()}`);
  await expect(status(anya)).toHaveText(/Голос подключён|Говорит: Марк/, { timeout: 30_000 });
  await expect.poll(volumes, { timeout: 20_000 }).toEqual([0]);
});

test('the host mutes someone: their bar stops saying they are heard, and the others stop hearing them', async ({
  service,
}) => {
  const code = await voiceRoom(service, 'VBAR3', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', code, 440);
  const mark = await enter(service, 'demo-mark', code, 660, 'openMicrophone');
  await expectTone(anya, 660);
  await expect(status(mark)).toHaveText(/Микрофон включён — вас слышат|Говорит: Марк/);
  const host = await person(service, 'demo-anya');
  expect((await api(service, host, 'POST', `rooms/${code}/participants/demo-mark/voice-mute`)).status).toBe(
    200,
  );
  await expect(status(mark)).toHaveText('Голос подключён');
  await expect(bar(mark).getByRole('button', { name: 'Микрофон выключен' })).toBeVisible();
  await expectSilence(anya);
});

test('a removed participant loses voice: the others stop hearing them at once', async ({ service }) => {
  const code = await voiceRoom(service, 'VBAR4', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', code, 440);
  const mark = await enter(service, 'demo-mark', code, 660, 'openMicrophone');
  await expectTone(anya, 660);
  const host = await person(service, 'demo-anya');
  expect((await api(service, host, 'DELETE', `rooms/${code}/participants/demo-mark`)).status).toBe(204);
  await expect
    .poll(() => anya.evaluate(() => document.querySelectorAll('audio').length), { timeout: 5_000 })
    .toBe(0);
  await expect(bar(mark)).toHaveCount(0, { timeout: 10_000 });
});

test('a browser without microphone permission shows the denied hint', async ({ service }) => {
  const code = await voiceRoom(service, 'VBAR5', 'demo-anya', ['demo-anya']);
  const anya = await enter(service, 'demo-anya', code, null, 'openMicrophone');
  await expect(
    bar(anya).getByText('Нет доступа к микрофону — разрешите его в параметрах Windows.'),
  ).toBeVisible({
    timeout: 30_000,
  });
  await expect(status(anya)).toHaveText('Голос подключён');
  await snapshot(anya, 'voice-denied');
});
