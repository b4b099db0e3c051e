// How this computer talks in rooms: the talking mode, the chosen microphone and speakers, and noise
// suppression. Kept per computer; a field that is missing or of the wrong kind takes its default.
import { localArea, type SafeStorage } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';

export const SETTINGS_KEY = 'zeyo.voice';

export type VoiceMode = 'pushToTalk' | 'openMicrophone' | 'hybrid';

export interface VoiceSettings {
  mode: VoiceMode;
  inputId: string;
  outputId: string;
  noiseSuppression: boolean;
}

export const DEFAULT_SETTINGS: VoiceSettings = {
  mode: 'pushToTalk',
  inputId: 'default',
  outputId: 'default',
  noiseSuppression: true,
};

export const MODES: readonly { mode: VoiceMode; title: string; text: string }[] = [
  {
    mode: 'pushToTalk',
    title: 'Рация',
    text: 'Зажми кнопку (или клавишу Ё) и говори. Отпустил — микрофон выключен.',
  },
  {
    mode: 'openMicrophone',
    title: 'Обычный',
    text: 'Микрофон включается при входе в комнату и работает всё время. Одно нажатие выключает его.',
  },
  {
    mode: 'hybrid',
    title: 'Гибрид',
    text: 'Рация и переключатель микрофона рядом: зажми, чтобы сказать пару слов, или включи микрофон насовсем.',
  },
];

const isMode = (v: unknown): v is VoiceMode => MODES.some((m) => m.mode === v);

export function readVoiceSettings(raw: string | null): VoiceSettings {
  let parsed: unknown = null;
  try {
    parsed = raw ? JSON.parse(raw) : null;
  } catch {
    parsed = null;
  }
  const v = (parsed && typeof parsed === 'object' ? parsed : {}) as Record<string, unknown>;
  return {
    mode: isMode(v.mode) ? v.mode : DEFAULT_SETTINGS.mode,
    inputId: typeof v.inputId === 'string' ? v.inputId : DEFAULT_SETTINGS.inputId,
    outputId: typeof v.outputId === 'string' ? v.outputId : DEFAULT_SETTINGS.outputId,
    noiseSuppression:
      typeof v.noiseSuppression === 'boolean' ? v.noiseSuppression : DEFAULT_SETTINGS.noiseSuppression,
  };
}

export interface VoiceSettingsState extends VoiceSettings {
  update(change: Partial<VoiceSettings>): void;
}

export function createVoiceSettingsStore(storage: SafeStorage = localArea): Store<VoiceSettingsState> {
  return defineStore<VoiceSettingsState>((set, get) => ({
    ...readVoiceSettings(storage.read(SETTINGS_KEY)),
    update(change) {
      set(change);
      const { mode, inputId, outputId, noiseSuppression } = get();
      storage.write(SETTINGS_KEY, JSON.stringify({ mode, inputId, outputId, noiseSuppression }));
    },
  }));
}

export const VoiceSettingsStore = createVoiceSettingsStore();

/** What every microphone start asks of the system. */
export interface CaptureOptions {
  deviceId?: string;
  noiseSuppression: boolean;
  echoCancellation: true;
  autoGainControl: true;
}

export const captureOptions = (s: VoiceSettings): CaptureOptions => ({
  ...(s.inputId === 'default' ? {} : { deviceId: s.inputId }),
  noiseSuppression: s.noiseSuppression,
  echoCancellation: true,
  autoGainControl: true,
});
