import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, NetworkError } from '../../core/api';
import { localArea } from '../../kit/local-store';
import { deferred } from '../../kit/testing/deferred';
import type { VoiceToken } from './records';
import { fakeAdapter, remoteAudio } from './fake-adapter';
import { NO_WEBRTC, loadLiveKitAdapter } from './livekit-adapter';
import { createVoiceSettingsStore, readVoiceSettings, SETTINGS_KEY, type VoiceMode } from './voice-settings';
import { createVoiceStore, MIC_FAILED, VOICE_UNAVAILABLE } from './voice-store';
import { VOLUMES_KEY } from './volumes';

const TOKEN: VoiceToken = { url: 'ws://127.0.0.1:7880', token: 'tok' };

const flush = () => new Promise((r) => setTimeout(r, 0));

function harness(opts: { mode?: VoiceMode; tokens?: () => Promise<VoiceToken> } = {}) {
  if (opts.mode) localStorage.setItem(SETTINGS_KEY, JSON.stringify({ mode: opts.mode }));
  const fake = fakeAdapter();
  const settings = createVoiceSettingsStore(localArea);
  const host = document.createElement('div');
  const warn = vi.fn();
  const fetchToken = vi.fn(opts.tokens ?? (async () => TOKEN));
  const store = createVoiceStore({
    loadAdapter: async () => fake.adapter,
    fetchToken,
    settings,
    storage: localArea,
    audioHost: () => host,
    warn,
  });
  /** Connects and lets the fake connection succeed. */
  const connected = async (code = 'ROOM1') => {
    const before = fake.made.length;
    const done = store.getState().connect(code);
    await vi.waitFor(() => expect(fake.made.length).toBe(before + 1));
    fake.last().finish();
    await done;
    return fake.last();
  };
  return { store, settings, fake, host, warn, fetchToken, connected };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('voice settings', () => {
  it.each([
    ['nothing stored', null, {}],
    ['unreadable JSON', '{"mode":', {}],
    ['a list', '[1,2]', {}],
    [
      'every field kept',
      '{"mode":"hybrid","inputId":"mic-2","outputId":"spk-1","noiseSuppression":false}',
      { mode: 'hybrid', inputId: 'mic-2', outputId: 'spk-1', noiseSuppression: false },
    ],
    [
      'wrong kinds take their defaults, one by one',
      '{"mode":"loud","inputId":7,"outputId":"spk-1","noiseSuppression":"no"}',
      { outputId: 'spk-1' },
    ],
  ] as const)('%s', (_what, raw, fields) => {
    const defaults = { mode: 'pushToTalk', inputId: 'default', outputId: 'default', noiseSuppression: true };
    expect(readVoiceSettings(raw)).toEqual({ ...defaults, ...fields });
  });

  it('an update stores all four fields and nothing else', () => {
    localStorage.setItem(SETTINGS_KEY, '{"mode":"hybrid","extra":1}');
    const s = createVoiceSettingsStore(localArea);
    s.getState().update({ inputId: 'mic-9' });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual({
      mode: 'hybrid',
      inputId: 'mic-9',
      outputId: 'default',
      noiseSuppression: true,
    });
    expect(createVoiceSettingsStore(localArea).getState().inputId).toBe('mic-9');
  });
});

describe('connecting', () => {
  it('joins with the token, the capture options and the chosen speakers, and opens the microphone in open mode', async () => {
    localStorage.setItem(
      SETTINGS_KEY,
      JSON.stringify({
        mode: 'openMicrophone',
        inputId: 'mic-2',
        outputId: 'spk-1',
        noiseSuppression: false,
      }),
    );
    const h = harness();
    const c = await h.connected();
    expect(h.fetchToken).toHaveBeenCalledWith('ROOM1');
    const capture = {
      deviceId: 'mic-2',
      noiseSuppression: false,
      echoCancellation: true,
      autoGainControl: true,
    };
    expect(c.options).toEqual({ capture, outputId: 'spk-1' });
    expect(c.connect).toHaveBeenCalledWith(TOKEN.url, TOKEN.token);
    await flush();
    expect(c.setMicrophone).toHaveBeenCalledWith(true, capture);
    expect(h.store.getState()).toMatchObject({ state: 'connected', openMic: true, micOn: true, error: null });
  });

  it('in push-to-talk the microphone stays off until the key is held', async () => {
    const h = harness();
    const c = await h.connected();
    await flush();
    expect(c.options.outputId).toBeUndefined();
    expect(c.options.capture.deviceId).toBeUndefined();
    expect(h.store.getState()).toMatchObject({ openMic: false, micOn: false });
    h.store.getState().beginTalking();
    await flush();
    expect(h.store.getState()).toMatchObject({ talking: true, micOn: true });
    h.store.getState().endTalking();
    await flush();
    expect(vi.mocked(c.setMicrophone).mock.calls.map(([on]) => on)).toEqual([false, true, false]);
    expect(h.store.getState()).toMatchObject({ talking: false, micOn: false });
  });

  it.each([
    [
      'the token request outside the room',
      () => Promise.reject(new ApiError(403, 'Вы не участник этой комнаты.')),
      'Вы не участник этой комнаты.',
      false,
    ],
    // The service answered: its voice is away for now, the service itself is not down.
    ['the token request with 503', () => Promise.reject(new ApiError(503)), VOICE_UNAVAILABLE, true],
    [
      'the token request with 503 and the service’s own sentence',
      () => Promise.reject(new ApiError(503, 'Голосовой сервер перезапускается.')),
      'Голосовой сервер перезапускается.',
      true,
    ],
    [
      'the token request without network',
      () => Promise.reject(new NetworkError('network')),
      'Нет соединения. Проверь интернет и попробуй ещё раз.',
      true,
    ],
    [
      'a bad voice address',
      async () => ({ url: 'javascript:alert(1)', token: 't' }),
      'Сервис прислал неверный адрес голосового сервера.',
      true,
    ],
  ])('a failure of %s ends in failed with the sentence', async (_what, tokens, reason, retryable) => {
    const h = harness({ tokens });
    await h.store.getState().connect('ROOM1');
    expect(h.store.getState()).toMatchObject({
      state: 'failed',
      error: `Не удалось подключить голос. ${reason}`,
      retryable,
    });
    expect(h.fake.made).toHaveLength(0);
    expect(h.warn).toHaveBeenCalledWith('voice connect', expect.anything());
  });

  it('a microphone the system refuses while connecting is told as denied, with nothing to retry', async () => {
    const h = harness({ mode: 'openMicrophone' });
    const done = h.store.getState().connect('ROOM1');
    await vi.waitFor(() => expect(h.fake.made).toHaveLength(1));
    h.fake.last().finish(new DOMException('Permission denied', 'NotAllowedError'));
    await done;
    expect(h.store.getState()).toMatchObject({
      state: 'failed',
      error: 'Не удалось подключить голос.',
      micDenied: true,
      retryable: false,
    });
  });

  it('a refused connection is closed and forgotten', async () => {
    const h = harness({ mode: 'openMicrophone' });
    const done = h.store.getState().connect('ROOM1');
    await vi.waitFor(() => expect(h.fake.made).toHaveLength(1));
    h.fake.last().finish(new Error('signal refused'));
    await done;
    expect(h.fake.last().closed).toBe(true);
    expect(h.store.getState()).toMatchObject({
      state: 'failed',
      error: 'Не удалось подключить голос. Что-то пошло не так. Попробуй ещё раз.',
      openMic: false,
    });
  });

  it('a web view without real-time audio fails at once, while the token is still on its way', async () => {
    vi.stubGlobal('RTCPeerConnection', undefined);
    const token = deferred<VoiceToken>();
    const h = harness({ tokens: () => token.promise });
    const store = createVoiceStore({ ...depsOf(h), loadAdapter: loadLiveKitAdapter });
    await store.getState().connect('ROOM1');
    expect(store.getState()).toMatchObject({
      state: 'failed',
      error: `Не удалось подключить голос. ${NO_WEBRTC}`,
      retryable: false,
    });
    vi.unstubAllGlobals();
  });
});

function depsOf(h: ReturnType<typeof harness>) {
  return {
    fetchToken: h.fetchToken,
    settings: h.settings,
    storage: localArea,
    audioHost: () => h.host,
    warn: h.warn,
  };
}

describe('generations', () => {
  it('leaving while the token request is pending never connects', async () => {
    const token = deferred<VoiceToken>();
    const h = harness({ tokens: () => token.promise });
    const done = h.store.getState().connect('ROOM1');
    h.store.getState().disconnect();
    token.resolve(TOKEN);
    await done;
    expect(h.fake.made).toHaveLength(0);
    expect(h.store.getState().state).toBe('disconnected');
  });

  it('leaving while the connection is being made closes it and stays disconnected', async () => {
    const h = harness({ mode: 'openMicrophone' });
    const done = h.store.getState().connect('ROOM1');
    await vi.waitFor(() => expect(h.fake.made).toHaveLength(1));
    h.store.getState().disconnect();
    h.fake.last().finish();
    await done;
    expect(h.fake.last().closed).toBe(true);
    expect(h.fake.last().setMicrophone).not.toHaveBeenCalled();
    expect(h.store.getState()).toMatchObject({ state: 'disconnected', openMic: false });
  });

  it.each([
    ['on, off, on', 3, 'connected'],
    ['on, off, on, off', 4, 'disconnected'],
  ] as const)('cinema toggled quickly (%s) ends as the last toggle says', async (_what, toggles, end) => {
    const tokens = [deferred<VoiceToken>(), deferred<VoiceToken>()];
    let n = 0;
    const h = harness({ tokens: () => tokens[n++].promise });
    const runs: Promise<void>[] = [];
    for (let i = 0; i < toggles; i++) {
      if (i % 2 === 0) runs.push(h.store.getState().connect('ROOM1'));
      else h.store.getState().disconnect();
    }
    // Answers arrive late and out of order.
    tokens[1].resolve(TOKEN);
    tokens[0].resolve(TOKEN);
    await vi.waitFor(() => expect(h.fake.made.length).toBe(end === 'connected' ? 1 : 0));
    for (const c of h.fake.made) c.finish();
    await Promise.all(runs);
    expect(h.store.getState().state).toBe(end);
    expect(h.fake.made.filter((c) => !c.closed)).toHaveLength(end === 'connected' ? 1 : 0);
  });

  it("an old connection's events change nothing", async () => {
    const h = harness();
    const old = await h.connected();
    const fresh = await h.connected();
    expect(old.closed).toBe(true);
    old.events.activeSpeakers(['demo-mark']);
    old.events.audioPlaybackChanged(false);
    old.events.disconnected();
    old.events.trackSubscribed(remoteAudio('TR_old', 'demo-mark').track);
    expect(h.store.getState()).toMatchObject({ state: 'connected', audioBlocked: false });
    expect(h.store.getState().speakers.size).toBe(0);
    expect(h.host.children).toHaveLength(0);
    expect(fresh.closed).toBe(false);
  });
});

describe('while connected', () => {
  it('plays remote audio in hidden elements at the saved volume, and removes them when gone', async () => {
    localStorage.setItem(VOLUMES_KEY, '{"demo-mark":0.25}');
    const h = harness();
    const c = await h.connected();
    const mark = remoteAudio('TR_1', 'demo-mark');
    const liza = remoteAudio('TR_2', 'demo-liza');
    c.events.trackSubscribed(mark.track);
    c.events.trackSubscribed(liza.track);
    c.events.trackSubscribed(remoteAudio('TR_3', 'demo-mark', 'video').track);
    c.events.trackSubscribed(remoteAudio('TR_4', { toString: () => 'x' }).track);
    expect([...h.host.children]).toEqual([mark.el, liza.el]);
    expect(mark.el.hidden).toBe(true);
    expect([mark.el.volume, liza.el.volume]).toEqual([0.25, 1]);
    c.events.trackUnsubscribed(mark.track);
    expect(mark.track.detach).toHaveBeenCalled();
    expect([...h.host.children]).toEqual([liza.el]);
    h.store.getState().disconnect();
    expect(h.host.children).toHaveLength(0);
  });

  it('speakers are the checked identities the server reports', async () => {
    const h = harness();
    const c = await h.connected();
    c.events.activeSpeakers(['demo-mark', 42, '', 'bad\u0000id', 'x'.repeat(129), null, 'demo-liza']);
    expect([...h.store.getState().speakers]).toEqual(['demo-mark', 'demo-liza']);
  });

  it('a volume is clamped, stored for the next start and applied to the connection at once', async () => {
    const h = harness();
    const c = await h.connected();
    h.store.getState().setVolume('demo-mark', 0);
    h.store.getState().setVolume('demo-liza', 7);
    expect(c.setVolume).toHaveBeenNthCalledWith(1, 'demo-mark', 0);
    expect(c.setVolume).toHaveBeenNthCalledWith(2, 'demo-liza', 1);
    expect(harness().store.getState().volumes).toEqual({ 'demo-mark': 0, 'demo-liza': 1 });
  });

  it('audio refused by the page is blocked until unlocked', async () => {
    const h = harness();
    const done = h.store.getState().connect('ROOM1');
    await vi.waitFor(() => expect(h.fake.made).toHaveLength(1));
    h.fake.last().canPlay = false;
    h.fake.last().finish();
    await done;
    expect(h.store.getState().audioBlocked).toBe(true);
    await h.store.getState().unlockAudio();
    expect(h.fake.last().startAudio).toHaveBeenCalled();
    expect(h.store.getState().audioBlocked).toBe(false);
    h.fake.last().events.audioPlaybackChanged(false);
    expect(h.store.getState().audioBlocked).toBe(true);
  });

  it.each([
    ['a denial', 'NotAllowedError', true, null],
    ['a security refusal', 'SecurityError', true, null],
    ['a busy device', 'NotReadableError', false, MIC_FAILED],
  ])('a microphone start failing with %s', async (_what, name, denied, error) => {
    const h = harness({ mode: 'openMicrophone' });
    const done = h.store.getState().connect('ROOM1');
    await vi.waitFor(() => expect(h.fake.made).toHaveLength(1));
    const c = h.fake.last();
    vi.mocked(c.setMicrophone).mockRejectedValueOnce(new DOMException('no', name));
    c.finish();
    await done;
    expect(h.store.getState()).toMatchObject({ micOn: false, openMic: false, micDenied: denied, error });
    expect(h.warn).toHaveBeenCalledWith('microphone', expect.anything());
  });

  it("the host's mute turns the microphone off here, but our own switching off does not count as one", async () => {
    const h = harness({ mode: 'hybrid' });
    const c = await h.connected();
    h.store.getState().setOpenMic(true);
    await flush();
    expect(h.store.getState().micOn).toBe(true);
    c.events.localMicMuted(true);
    expect(h.store.getState()).toMatchObject({ micOn: false, openMic: false, talking: false });

    // Released and pressed again while the library mutes the track for the release.
    h.store.getState().beginTalking();
    await flush();
    const off = deferred<void>();
    vi.mocked(c.setMicrophone).mockImplementationOnce(() => off.promise);
    h.store.getState().endTalking();
    h.store.getState().beginTalking();
    c.events.localMicMuted(true);
    off.resolve();
    await flush();
    expect(h.store.getState()).toMatchObject({ talking: true, micOn: true });
  });

  it('the server ending the connection leaves it disconnected with no one speaking', async () => {
    const h = harness({ mode: 'openMicrophone' });
    const c = await h.connected();
    await flush();
    c.events.trackSubscribed(remoteAudio('TR_1', 'demo-mark').track);
    c.events.activeSpeakers(['demo-mark']);
    c.events.disconnected();
    expect(h.store.getState()).toMatchObject({ state: 'disconnected', micOn: false });
    expect(h.store.getState().speakers.size).toBe(0);
    expect(h.host.children).toHaveLength(0);
  });

  it('switching the mode opens the microphone at once, and switching back closes it', async () => {
    const h = harness();
    const c = await h.connected();
    expect(await h.store.getState().changeSettings({ mode: 'openMicrophone' })).toBeNull();
    await flush();
    expect(h.store.getState()).toMatchObject({ openMic: true, micOn: true });
    await h.store.getState().changeSettings({ mode: 'pushToTalk' });
    await flush();
    expect(h.store.getState()).toMatchObject({ openMic: false, micOn: false });
    expect(vi.mocked(c.setMicrophone).mock.calls.map(([on]) => on)).toEqual([false, true, false]);
  });
});

describe('device settings', () => {
  it.each([
    ['inputId', 'mic-2', 'switchDevice', ['audioinput', 'mic-2'], 'Не удалось переключить микрофон.'],
    [
      'outputId',
      'spk-2',
      'switchDevice',
      ['audiooutput', 'spk-2'],
      'Не удалось переключить звук собеседников.',
    ],
    [
      'noiseSuppression',
      false,
      'restartMicrophone',
      [{ noiseSuppression: false, echoCancellation: true, autoGainControl: true }],
      'Не удалось перезапустить микрофон.',
    ],
  ] as const)(
    'a change of %s is applied while connected; a failure keeps the old value',
    async (field, value, call, args, sentence) => {
      const h = harness();
      const c = await h.connected();
      const before = h.settings.getState()[field];
      vi.mocked(c[call]).mockRejectedValueOnce(new DOMException('gone', 'NotFoundError'));
      expect(await h.store.getState().changeSettings({ [field]: value })).toBe(
        `${sentence} Что-то пошло не так. Попробуй ещё раз.`,
      );
      expect(h.settings.getState()[field]).toBe(before);
      expect(readVoiceSettings(localStorage.getItem(SETTINGS_KEY))[field]).toBe(before);

      expect(await h.store.getState().changeSettings({ [field]: value })).toBeNull();
      expect(c[call]).toHaveBeenLastCalledWith(...args);
      expect(h.settings.getState()[field]).toBe(value);
    },
  );

  it('while disconnected a change is only stored', async () => {
    const h = harness();
    expect(await h.store.getState().changeSettings({ inputId: 'mic-3' })).toBeNull();
    expect(h.settings.getState().inputId).toBe('mic-3');
    const c = await h.connected();
    expect(c.switchDevice).not.toHaveBeenCalled();
    expect(c.options.capture.deviceId).toBe('mic-3');
  });
});
