import { expect, test } from './fixtures.ts';
import type { Browser, Page } from '@playwright/test';
import {
  api,
  harnessPage,
  heardLevel,
  heardTone,
  IN_VOICE_NAMESPACE,
  launchWithMicrophone,
  person,
  tone,
  voiceRoom,
  voiceToken,
  type Person,
} from './voice-support.ts';

// The voice server proven with the client library itself, two or three real Chromiums on loopback:
// audio, speakers, the host's mute and removals.

test.skip(!IN_VOICE_NAMESPACE, 'runs inside its own network namespace (scripts/test-voice.sh)');

interface Voice {
  browser: Browser;
  page: Page;
  who: Person;
}

type Win = {
  voice: {
    join(u: string, t: string): Promise<void>;
    mic(on: boolean): Promise<void>;
    events: string[];
    speakers: string[];
    micMuted: boolean | null;
  };
};

const browsers: Browser[] = [];
test.afterEach(async () => {
  await Promise.all(browsers.splice(0).map((b) => b.close()));
});

async function enter(
  svc: Parameters<typeof voiceToken>[0],
  id: string,
  hz: number,
  code: string,
): Promise<Voice> {
  const browser = await launchWithMicrophone(tone(hz));
  browsers.push(browser);
  const { page } = await harnessPage(browser, svc);
  const who = await person(svc, id);
  const { url, token } = await voiceToken(svc, who, code);
  await page.evaluate(([u, t]) => (window as unknown as Win).voice.join(u, t), [url, token]);
  return { browser, page, who };
}

const mic = (v: Voice, on: boolean) => v.page.evaluate((x) => (window as unknown as Win).voice.mic(x), on);
const events = (v: Voice) => v.page.evaluate(() => (window as unknown as Win).voice.events);

test("each listener hears the other speaker's own tone, and both are reported as speaking", async ({
  service,
}) => {
  const code = await voiceRoom(service, 'VTONE1', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', 440, code);
  const mark = await enter(service, 'demo-mark', 660, code);
  await Promise.all([mic(anya, true), mic(mark, true)]);
  const cases: [Voice, string, number][] = [
    [mark, 'demo-anya', 440],
    [anya, 'demo-mark', 660],
  ];
  for (const [listener, speaker, hz] of cases) {
    await expect
      .poll(() => heardTone(listener.page, speaker), {
        message: `${speaker} at ${listener.who.id}`,
        timeout: 15_000,
      })
      .toBeGreaterThan(hz - 6);
    const peak = await heardTone(listener.page, speaker);
    expect(Math.abs(peak! - hz), `peak ${peak} Hz, expected ${hz} Hz`).toBeLessThanOrEqual(6);
    await expect
      .poll(() => listener.page.evaluate(() => (window as unknown as Win).voice.speakers))
      .toContain(speaker);
  }
});

test('a microphone turned off goes silent at the listener and off the speakers list', async ({ service }) => {
  const code = await voiceRoom(service, 'VQUIET', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', 440, code);
  const mark = await enter(service, 'demo-mark', 660, code);
  await mic(anya, true);
  await expect.poll(() => heardTone(mark.page, 'demo-anya'), { timeout: 15_000 }).not.toBeNull();
  await mic(anya, false);
  await expect.poll(() => heardLevel(mark.page, 'demo-anya'), { timeout: 10_000 }).toBeLessThan(-90);
  await expect.poll(() => mark.page.evaluate(() => (window as unknown as Win).voice.speakers)).toEqual([]);
});

test("the host's mute turns the microphone off on its owner's side and silences it for the others", async ({
  service,
}) => {
  const code = await voiceRoom(service, 'VMUTE1', 'demo-anya', ['demo-anya', 'demo-mark']);
  const anya = await enter(service, 'demo-anya', 440, code);
  const mark = await enter(service, 'demo-mark', 660, code);
  await mic(mark, true);
  await expect.poll(() => heardTone(anya.page, 'demo-mark'), { timeout: 15_000 }).not.toBeNull();
  const res = await api(service, anya.who, 'POST', `rooms/${code}/participants/demo-mark/voice-mute`);
  expect(res.status).toBe(200);
  await expect.poll(() => mark.page.evaluate(() => (window as unknown as Win).voice.micMuted)).toBe(true);
  await expect.poll(() => heardLevel(anya.page, 'demo-mark'), { timeout: 10_000 }).toBeLessThan(-90);
});

const removals: [
  string,
  (svc: Parameters<typeof api>[0], host: Person, code: string) => ReturnType<typeof api>,
][] = [
  ['removed', (svc, host, code) => api(svc, host, 'DELETE', `rooms/${code}/participants/demo-mark`)],
  [
    'banned',
    (svc, host, code) => api(svc, host, 'POST', `rooms/${code}/blocked-users`, { user_id: 'demo-mark' }),
  ],
];
for (const [i, [how, remove]] of removals.entries()) {
  test(`a participant ${how} by the host loses voice at once and cannot come back with the old token`, async ({
    service,
  }) => {
    const code = await voiceRoom(service, `VGONE${i}`, 'demo-anya', ['demo-anya', 'demo-mark']);
    const anya = await enter(service, 'demo-anya', 440, code);
    const mark = await enter(service, 'demo-mark', 660, code);
    const { url, token } = await voiceToken(service, mark.who, code);
    await mic(mark, true);
    await expect.poll(() => heardTone(anya.page, 'demo-mark'), { timeout: 15_000 }).not.toBeNull();
    expect((await remove(service, anya.who, code)).status).toBeLessThan(300);
    await expect
      .poll(() => events(mark), { timeout: 5_000 })
      .toContainEqual(expect.stringMatching(/^disconnected/));
    await expect.poll(() => events(anya)).toContain('unsubscribed:demo-mark');
    // The token was good a moment ago; the server asks the room, not the token alone.
    const again = await mark.page.evaluate(
      async ([u, t]) => {
        try {
          await (window as unknown as Win).voice.join(u, t);
          return 'joined';
        } catch (e) {
          return String(e);
        }
      },
      [url, token],
    );
    expect(again).not.toBe('joined');
    expect((await api(service, mark.who, 'GET', `rooms/${code}/voice-token`)).status).toBe(403);
  });
}
