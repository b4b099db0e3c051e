// The room's voice channel: connecting with the service's token, the microphone in its three modes,
// who speaks, each participant's volume and the settings that apply while connected. Every handler
// of a connection checks its generation, so nothing of an old connection lands in the current one.
import { ApiError, errorText } from '../../core/api';
import { createGeneration } from '../../kit/generation';
import { localArea, type SafeStorage } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';
import { RoomApi } from '../api';
import type { VoiceToken } from './records';
import { VoiceUnsupportedError, type RemoteAudio, type VoiceAdapter, type VoiceConnection } from './adapter';
import { loadLiveKitAdapter } from './livekit-adapter';
import {
  captureOptions,
  VoiceSettingsStore,
  type VoiceSettings,
  type VoiceSettingsState,
} from './voice-settings';
import { clampVolume, readVolumes, volumeOf, VOLUMES_KEY } from './volumes';

export type VoiceStatus = 'disconnected' | 'connecting' | 'connected' | 'failed';

export const CONNECT_FAILED = 'Не удалось подключить голос.';
export const MIC_FAILED = 'Не удалось включить микрофон.';
/** The token route's 503: the service is there, its voice is not, for now. */
export const VOICE_UNAVAILABLE = 'Говорилка сейчас недоступна — попробуйте чуть позже.';

export interface VoiceState {
  state: VoiceStatus;
  /** Why the connection failed, or why the microphone did not start. */
  error: string | null;
  /** The failure may pass, so connecting again is worth offering. */
  retryable: boolean;
  /** The microphone is meant to stay on. */
  openMic: boolean;
  /** Push-to-talk is held. */
  talking: boolean;
  /** The microphone is actually published. */
  micOn: boolean;
  micDenied: boolean;
  /** Identities speaking now, as the voice server reports them (checked). */
  speakers: ReadonlySet<string>;
  audioBlocked: boolean;
  volumes: Readonly<Record<string, number>>;
  connect(code: string): Promise<void>;
  disconnect(): void;
  setOpenMic(on: boolean): void;
  beginTalking(): void;
  endTalking(): void;
  setVolume(identity: string, volume: number): void;
  unlockAudio(): Promise<void>;
  /** Settings changed from the settings page; applied to the open connection first. Null, or why
   * the change failed (and was not kept). */
  changeSettings(change: Partial<VoiceSettings>): Promise<string | null>;
}

export interface VoiceDeps {
  loadAdapter: () => Promise<VoiceAdapter>;
  fetchToken: (code: string) => Promise<VoiceToken>;
  settings: Store<VoiceSettingsState>;
  storage: SafeStorage;
  /** Where the hidden audio elements of remote tracks go. */
  audioHost: () => HTMLElement;
  warn: (tag: string, error: unknown) => void;
}

/** Identities and track ids come from other users through the voice server: plain, short text only. */
export function checkedId(v: unknown): string | null {
  if (typeof v !== 'string' || v.length === 0 || v.length > 128) return null;
  for (let i = 0; i < v.length; i++) {
    const c = v.charCodeAt(i);
    if (c < 0x20 || c === 0x7f) return null;
  }
  return v;
}

const MAX_SPEAKERS = 32;

function voiceAddress(url: string): string {
  let parsed: URL | null = null;
  try {
    parsed = new URL(url);
  } catch {
    parsed = null;
  }
  if (!parsed || !['ws:', 'wss:', 'http:', 'https:'].includes(parsed.protocol))
    throw new Error('Сервис прислал неверный адрес голосового сервера.');
  return url;
}

// DOMExceptions are not always Errors (older engines), so the name is read off any object.
const isDenial = (e: unknown) => {
  const name = typeof e === 'object' && e !== null ? (e as { name?: unknown }).name : null;
  return name === 'NotAllowedError' || name === 'SecurityError';
};

/** What a failed connect tells the user, and whether another try could go differently. */
function connectFailure(e: unknown): Pick<VoiceState, 'error' | 'retryable' | 'micDenied'> {
  if (isDenial(e)) return { error: CONNECT_FAILED, retryable: false, micDenied: true };
  if (e instanceof VoiceUnsupportedError)
    return { error: `${CONNECT_FAILED} ${e.message}`, retryable: false, micDenied: false };
  if (e instanceof ApiError) {
    const reason = e.status === 503 && !e.detail ? VOICE_UNAVAILABLE : errorText(e);
    // Outside the room or signed out: the same request gets the same answer.
    const retryable = ![401, 403, 404].includes(e.status);
    return { error: `${CONNECT_FAILED} ${reason}`, retryable, micDenied: false };
  }
  return { error: `${CONNECT_FAILED} ${errorText(e)}`, retryable: true, micDenied: false };
}

const CHANGE_FAILED: Record<'inputId' | 'outputId' | 'noiseSuppression', string> = {
  inputId: 'Не удалось переключить микрофон.',
  outputId: 'Не удалось переключить звук собеседников.',
  noiseSuppression: 'Не удалось перезапустить микрофон.',
};

export function createVoiceStore(deps: VoiceDeps): Store<VoiceState> {
  const gen = createGeneration();
  let conn: VoiceConnection | null = null;
  const elements = new Map<string, HTMLMediaElement>();
  // Own microphone calls in flight: the muted events they cause are ours, not the host's.
  let micBusy = 0;
  let micSeq = 0;
  const capture = () => captureOptions(deps.settings.getState());

  const removeElement = (trackId: string) => {
    elements.get(trackId)?.remove();
    elements.delete(trackId);
  };
  const dropConnection = () => {
    conn?.close();
    conn = null;
    for (const id of [...elements.keys()]) removeElement(id);
  };

  return defineStore<VoiceState>((set, get) => {
    async function applyMic() {
      const c = conn;
      if (!c || get().state !== 'connected') return;
      const g = gen.current();
      const seq = ++micSeq;
      const on = get().openMic || get().talking;
      micBusy++;
      try {
        await c.setMicrophone(on, capture());
        if (gen.isCurrent(g) && seq === micSeq) set({ micOn: on, micDenied: false });
      } catch (e) {
        if (!gen.isCurrent(g) || seq !== micSeq) return;
        deps.warn('microphone', e);
        const denied = isDenial(e);
        set({
          micOn: false,
          openMic: false,
          talking: false,
          micDenied: denied,
          error: denied ? null : MIC_FAILED,
        });
      } finally {
        micBusy--;
      }
    }

    function subscribed(g: number, t: RemoteAudio) {
      const trackId = checkedId(t.trackId);
      const identity = checkedId(t.identity);
      if (!gen.isCurrent(g) || t.kind !== 'audio' || !trackId || !identity) return;
      removeElement(trackId);
      const el = t.attach();
      t.setVolume(volumeOf(get().volumes, identity));
      el.hidden = true;
      deps.audioHost().append(el);
      elements.set(trackId, el);
    }

    function unsubscribed(t: RemoteAudio) {
      t.detach();
      const trackId = checkedId(t.trackId);
      if (trackId) removeElement(trackId);
    }

    /** No connection any more, whoever ended it. */
    function ended() {
      dropConnection();
      set({ state: 'disconnected', micOn: false, talking: false, openMic: false, speakers: new Set() });
    }

    function disconnect() {
      gen.next();
      ended();
      set({ audioBlocked: false });
    }

    return {
      state: 'disconnected',
      error: null,
      retryable: true,
      openMic: false,
      talking: false,
      micOn: false,
      micDenied: false,
      speakers: new Set(),
      audioBlocked: false,
      volumes: readVolumes(deps.storage.read(VOLUMES_KEY)),

      async connect(code) {
        disconnect();
        const g = gen.next();
        set({ state: 'connecting', error: null, retryable: true });
        try {
          const [token, adapter] = await Promise.all([deps.fetchToken(code), deps.loadAdapter()]);
          if (!gen.isCurrent(g)) return;
          const url = voiceAddress(token.url);
          const s = deps.settings.getState();
          const c = adapter.create(
            { capture: captureOptions(s), ...(s.outputId === 'default' ? {} : { outputId: s.outputId }) },
            {
              trackSubscribed: (t) => subscribed(g, t),
              trackUnsubscribed: unsubscribed,
              activeSpeakers: (ids) => {
                if (!gen.isCurrent(g)) return;
                const ok = ids.map(checkedId).filter((id): id is string => id !== null);
                set({ speakers: new Set(ok.slice(0, MAX_SPEAKERS)) });
              },
              audioPlaybackChanged: (canPlay) => {
                if (gen.isCurrent(g)) set({ audioBlocked: !canPlay });
              },
              disconnected: () => {
                if (gen.isCurrent(g)) ended();
              },
              localMicMuted: (muted) => {
                // Muted while we asked for nothing: the host turned the microphone off on the server.
                if (!gen.isCurrent(g) || !muted || micBusy > 0 || !get().micOn) return;
                set({ micOn: false, openMic: false, talking: false });
              },
            },
          );
          conn = c;
          await c.connect(url, token.token);
          if (!gen.isCurrent(g)) {
            c.close();
            return;
          }
          set({
            state: 'connected',
            audioBlocked: !c.canPlaybackAudio(),
            openMic: deps.settings.getState().mode === 'openMicrophone',
          });
          await applyMic();
        } catch (e) {
          if (!gen.isCurrent(g)) return;
          deps.warn('voice connect', e);
          dropConnection();
          set({ state: 'failed', ...connectFailure(e), openMic: false, talking: false });
        }
      },

      disconnect,

      setOpenMic(on) {
        set({ openMic: on });
        void applyMic();
      },
      beginTalking() {
        if (get().talking) return;
        set({ talking: true });
        void applyMic();
      },
      endTalking() {
        if (!get().talking) return;
        set({ talking: false });
        void applyMic();
      },

      setVolume(identity, volume) {
        const v = clampVolume(volume);
        const volumes = { ...get().volumes, [identity]: v };
        deps.storage.write(VOLUMES_KEY, JSON.stringify(volumes));
        set({ volumes });
        if (conn && get().state === 'connected') conn.setVolume(identity, v);
      },

      async unlockAudio() {
        const c = conn;
        if (!c) return;
        const g = gen.current();
        try {
          await c.startAudio();
          if (gen.isCurrent(g)) set({ audioBlocked: false });
        } catch (e) {
          deps.warn('voice audio', e);
        }
      },

      async changeSettings(change) {
        const before = deps.settings.getState();
        const c = get().state === 'connected' ? conn : null;
        if (c) {
          const next = { ...before, ...change };
          const steps: [keyof typeof CHANGE_FAILED, () => Promise<void>][] = [
            ['inputId', () => c.switchDevice('audioinput', next.inputId)],
            ['outputId', () => c.switchDevice('audiooutput', next.outputId)],
            ['noiseSuppression', () => c.restartMicrophone(captureOptions(next))],
          ];
          for (const [field, run] of steps) {
            if (change[field] === undefined || change[field] === before[field]) continue;
            try {
              await run();
            } catch (e) {
              deps.warn('voice device', e);
              return `${CHANGE_FAILED[field]} ${errorText(e)}`;
            }
          }
        }
        deps.settings.getState().update(change);
        if (c && change.mode !== undefined && change.mode !== before.mode && conn === c) {
          set({ openMic: change.mode === 'openMicrophone' });
          void applyMic();
        }
        return null;
      },
    };
  });
}

export const VoiceStore = createVoiceStore({
  loadAdapter: loadLiveKitAdapter,
  fetchToken: (code) => RoomApi.voiceToken(code),
  settings: VoiceSettingsStore,
  storage: localArea,
  audioHost: () => document.body,
  warn: (tag, error) => console.warn(tag, error),
});
