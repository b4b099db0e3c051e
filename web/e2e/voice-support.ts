import { chromium, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { signInAs, testRoute } from '../../localservice/test-support/session.ts';
import type { LocalService } from '../../localservice/test-support/start.ts';

// Real voice between Debian's Chromium and the stand-in's voice server: every browser has a fake
// microphone playing a tone of its own, made with ffmpeg on first use.

const here = path.dirname(fileURLToPath(import.meta.url));
export const CLIENT_LIBRARY = path.resolve(here, '../node_modules/livekit-client/dist/livekit-client.umd.js');

/** WebRTC only runs inside the namespace scripts/test-voice.sh makes; outside it the suite is skipped. */
export const IN_VOICE_NAMESPACE = process.env.ZEYO_VOICE_NS === '1';

const toneDir = path.join(os.tmpdir(), `zeyo-voice-tones-${process.env.ZEYO_E2E_RUN ?? process.pid}`);

/** A mono WAV of a pure tone, loud enough to count as speech (Chromium loops the file). */
export function tone(hz: number): string {
  mkdirSync(toneDir, { recursive: true });
  const file = path.join(toneDir, `tone-${hz}.wav`);
  if (!existsSync(file)) {
    execFileSync('ffmpeg', [
      '-v',
      'error',
      '-y',
      '-f',
      'lavfi',
      '-i',
      `sine=frequency=${hz}:sample_rate=48000:duration=20`,
      '-af',
      'volume=0.5',
      '-ac',
      '1',
      file,
    ]);
  }
  return file;
}

/** A Chromium whose microphone plays `wav`; `deny` makes every microphone request fail as refused. */
export function launchWithMicrophone(wav: string | null): Promise<Browser> {
  const args = [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--no-first-run',
    '--autoplay-policy=no-user-gesture-required',
    '--use-fake-device-for-media-stream',
    '--allow-loopback-in-peer-connection',
    '--disable-features=WebRtcHideLocalIpsWithMdns',
  ];
  if (wav) args.push('--use-fake-ui-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`);
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

export interface Person {
  id: string;
  token: string;
}

export async function person(svc: LocalService, id: string): Promise<Person> {
  return { id, token: (await signInAs(svc.origin, id)).access_token };
}

/** A room hosted by `host` with everyone in it already. */
export async function voiceRoom(
  svc: LocalService,
  code: string,
  host: string,
  ids: string[],
): Promise<string> {
  const res = await testRoute(svc, 'POST', 'rooms', {
    code,
    name: code,
    host_id: host,
    participant_ids: ids,
  });
  if (res.status !== 200) throw new Error(`room ${code}: ${res.status} ${JSON.stringify(res.json)}`);
  return code;
}

export async function api(
  svc: LocalService,
  who: Person,
  method: string,
  p: string,
  body?: unknown,
): Promise<{ status: number; json: Record<string, unknown> | null }> {
  const res = await fetch(`${svc.origin}/zeyo-api/${p}`, {
    method,
    headers: {
      authorization: `Bearer ${who.token}`,
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, json: text ? (JSON.parse(text) as Record<string, unknown>) : null };
}

export async function voiceToken(
  svc: LocalService,
  who: Person,
  code: string,
): Promise<{ url: string; token: string }> {
  const res = await api(svc, who, 'GET', `rooms/${code}/voice-token`);
  if (res.status !== 200 || !res.json)
    throw new Error(`voice token: ${res.status} ${JSON.stringify(res.json)}`);
  return { url: String(res.json.url), token: String(res.json.token) };
}

/**
 * A page of the service's own origin with the client library loaded and a small driver around it:
 * join, the microphone, and a listener that measures what arrives.
 */
export async function harnessPage(
  browser: Browser,
  svc: LocalService,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${svc.origin}/zeyo-api/health`);
  await page.addScriptTag({ path: CLIENT_LIBRARY });
  await page.evaluate(DRIVER);
  return { context, page };
}

// Runs in the page. The analyser's bins are 48000 / 32768 ≈ 1.5 Hz wide, well inside ±6 Hz.
const DRIVER = `(() => {
  const LK = window.LivekitClient;
  const h = { room: null, events: [], heard: new Map(), speakers: [], micMuted: null };
  window.voice = h;
  h.join = async (url, token) => {
    const room = new LK.Room({ adaptiveStream: true, dynacast: true });
    h.room = room;
    room.on(LK.RoomEvent.TrackSubscribed, (track, pub, participant) => {
      if (track.kind !== 'audio') return;
      const el = track.attach();
      el.muted = true;
      document.body.appendChild(el);
      const ctx = new AudioContext({ sampleRate: 48000 });
      const src = ctx.createMediaStreamSource(new MediaStream([track.mediaStreamTrack]));
      const analyser = ctx.createAnalyser();
      analyser.fftSize = 32768;
      analyser.smoothingTimeConstant = 0;
      src.connect(analyser);
      h.heard.set(participant.identity, { analyser, ctx });
      h.events.push('subscribed:' + participant.identity);
    });
    room.on(LK.RoomEvent.TrackUnsubscribed, (track, pub, participant) => {
      h.heard.delete(participant.identity);
      h.events.push('unsubscribed:' + participant.identity);
    });
    room.on(LK.RoomEvent.ActiveSpeakersChanged, (list) => { h.speakers = list.map((p) => p.identity); });
    room.on(LK.RoomEvent.Disconnected, (reason) => h.events.push('disconnected:' + reason));
    room.on(LK.RoomEvent.TrackMuted, (pub, participant) => {
      if (participant === room.localParticipant) h.micMuted = true;
    });
    await room.connect(url, token);
    h.events.push('connected');
  };
  h.mic = async (on) => { await h.room.localParticipant.setMicrophoneEnabled(on); };
  h.leave = async () => { await h.room.disconnect(); };
  // The loudest frequency from someone and how loud it is (dB), or null when nothing is heard yet.
  h.peak = (identity) => {
    const got = h.heard.get(identity);
    if (!got) return null;
    const { analyser, ctx } = got;
    const bins = new Float32Array(analyser.frequencyBinCount);
    analyser.getFloatFrequencyData(bins);
    let best = 0;
    for (let i = 1; i < bins.length; i++) if (bins[i] > bins[best]) best = i;
    return { hz: (best * ctx.sampleRate) / analyser.fftSize, db: bins[best] };
  };
})()`;

/** The tone from `identity` at the listener, once it is loud (above -60 dB). */
export async function heardTone(page: Page, identity: string): Promise<number | null> {
  return page.evaluate((id) => {
    const p = (
      window as unknown as { voice: { peak(id: string): { hz: number; db: number } | null } }
    ).voice.peak(id);
    return p && p.db > -60 ? p.hz : null;
  }, identity);
}

export async function heardLevel(page: Page, identity: string): Promise<number> {
  return page.evaluate((id) => {
    const p = (
      window as unknown as { voice: { peak(id: string): { hz: number; db: number } | null } }
    ).voice.peak(id);
    return p ? p.db : -Infinity;
  }, identity);
}
