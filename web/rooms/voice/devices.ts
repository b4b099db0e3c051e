// The microphones and speakers the system offers, as the settings lists show them.
import { useCallback, useEffect, useState } from 'react';

export type DeviceKind = 'audioinput' | 'audiooutput';

export interface DeviceOption {
  value: string;
  label: string;
}

type Device = Pick<MediaDeviceInfo, 'deviceId' | 'kind' | 'label'>;

const DEFAULT = 'По умолчанию';
const NUMBERED: Record<DeviceKind, string> = { audioinput: 'Микрофон', audiooutput: 'Динамики' };

/** One kind's entries; the list always starts with a default entry. */
export function deviceOptions(devices: readonly Device[], kind: DeviceKind): DeviceOption[] {
  const mine = devices.filter((d) => d.kind === kind && d.deviceId);
  const out = mine.map((d, i): DeviceOption => {
    const label = d.label.trim();
    if (d.deviceId !== 'default') return { value: d.deviceId, label: label || `${NUMBERED[kind]} ${i + 1}` };
    const system = label.replace(/^(Default|По умолчанию) - /, '').trim();
    return { value: 'default', label: system ? `${DEFAULT} (${system})` : DEFAULT };
  });
  return out.some((o) => o.value === 'default') ? out : [{ value: 'default', label: DEFAULT }, ...out];
}

/** Labels are withheld until microphone access has been granted once. */
export const labelsHidden = (devices: readonly Device[]): boolean => !devices.some((d) => d.label.trim());

const media = (): MediaDevices | undefined =>
  typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;

/** The system's devices, refreshed on every change; `reveal` asks for the microphone to learn the names. */
export function useDevices(): { devices: Device[]; reveal: () => Promise<unknown> } {
  const [devices, setDevices] = useState<Device[]>([]);
  const refresh = useCallback(async () => {
    try {
      const list = (await media()?.enumerateDevices()) ?? [];
      setDevices(list.map(({ deviceId, kind, label }) => ({ deviceId, kind, label })));
    } catch (e) {
      console.warn('devices', e);
    }
  }, []);
  useEffect(() => {
    void refresh();
    const md = media();
    md?.addEventListener?.('devicechange', refresh);
    return () => md?.removeEventListener?.('devicechange', refresh);
  }, [refresh]);
  const reveal = useCallback(async () => {
    const md = media();
    if (!md) throw new Error('no media devices');
    const stream = await md.getUserMedia({ audio: true });
    for (const t of stream.getTracks()) t.stop();
    await refresh();
  }, [refresh]);
  return { devices, reveal };
}
