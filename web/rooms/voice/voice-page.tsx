// The "Говорилка" settings page: the talking mode, the microphone and speakers, noise suppression.
import { useId, useState } from 'react';
import { platform } from '../../core/platform';
import { Card, SwitchRow } from '../../core/settings/card';
import { deviceOptions, labelsHidden, useDevices, type DeviceKind } from './devices';
import { MODES, VoiceSettingsStore, type VoiceSettings } from './voice-settings';
import { VoiceStore } from './voice-store';
import './voice.css';

function DeviceSelect({
  label,
  field,
  options,
  onError,
}: {
  label: string;
  field: 'inputId' | 'outputId';
  options: { value: string; label: string }[];
  onError: (text: string | null) => void;
}) {
  const id = useId();
  const value = VoiceSettingsStore((s) => s[field]);
  // A chosen device that is unplugged now still shows as chosen.
  const shown = options.some((o) => o.value === value) ? options : [...options, { value, label: value }];
  return (
    <div className="settings-row voice-page__device">
      <label className="settings-row__label" htmlFor={id}>
        {label}
      </label>
      <select
        id={id}
        className="voice-page__select"
        value={value}
        onChange={(e) => {
          const next = e.target.value;
          void VoiceStore.getState()
            .changeSettings({ [field]: next } as Partial<VoiceSettings>)
            .then(onError);
        }}
      >
        {shown.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function VoicePage() {
  const mode = VoiceSettingsStore((s) => s.mode);
  const noise = VoiceSettingsStore((s) => s.noiseSuppression);
  const { devices, reveal } = useDevices();
  const [error, setError] = useState<string | null>(null);
  const options = (kind: DeviceKind) => deviceOptions(devices, kind);
  const change = (c: Partial<VoiceSettings>) => void VoiceStore.getState().changeSettings(c).then(setError);
  const showNames = () =>
    reveal().then(
      () => setError(null),
      (e: unknown) => {
        console.warn('microphone', e);
        setError(platform().texts.micDenied);
      },
    );

  return (
    <div className="settings-page voice-page">
      <Card title="Режим">
        <div className="voice-page__modes" role="radiogroup" aria-label="Режим Говорилки">
          {MODES.map((m) => (
            <button
              key={m.mode}
              type="button"
              role="radio"
              aria-checked={m.mode === mode}
              className={`voice-page__mode${m.mode === mode ? ' voice-page__mode--on' : ''}`}
              onClick={() => change({ mode: m.mode })}
            >
              <span className="voice-page__mode-title">{m.title}</span>
              <span className="voice-page__mode-text">{m.text}</span>
            </button>
          ))}
        </div>
      </Card>
      <Card title="Устройства">
        <DeviceSelect label="Микрофон" field="inputId" options={options('audioinput')} onError={setError} />
        <DeviceSelect
          label="Звук собеседников"
          field="outputId"
          options={options('audiooutput')}
          onError={setError}
        />
        {labelsHidden(devices) && (
          <button type="button" className="zeyo-btn zeyo-btn--ghost" onClick={() => void showNames()}>
            Показать названия устройств
          </button>
        )}
        {error && (
          <p className="zeyo-error voice-page__error" role="alert">
            {error}
          </p>
        )}
      </Card>
      <Card>
        <SwitchRow
          label="Шумоподавление"
          text="Глушит клавиатуру, вентилятор и шум улицы."
          checked={noise}
          onChange={(v) => change({ noiseSuppression: v })}
        />
      </Card>
    </div>
  );
}
