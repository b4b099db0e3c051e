import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { choosePlatform } from '../../core/platform';
import { createBrowserPlatform } from '../../core/platform/browser';
import { systemTexts } from '../../core/platform/system-names';
import { deviceOptions } from './devices';
import { VoicePage } from './voice-page';
import { VoiceSettingsStore } from './voice-settings';
import { VoiceStore } from './voice-store';

afterEach(() => void choosePlatform(createBrowserPlatform()));

const dev = (kind: MediaDeviceKind, deviceId: string, label = '') => ({ kind, deviceId, label });

describe('device lists', () => {
  it.each([
    [
      'the default entry carries the system label without its prefix, unnamed ones are numbered',
      [
        dev('audioinput', 'default', 'Default - Встроенный микрофон'),
        dev('audioinput', 'a1'),
        dev('audioinput', 'a2', 'USB-гарнитура'),
        dev('audiooutput', 'default', 'По умолчанию - Колонки'),
      ],
      [
        ['default', 'По умолчанию (Встроенный микрофон)'],
        ['a1', 'Микрофон 2'],
        ['a2', 'USB-гарнитура'],
      ],
    ],
    [
      'without a default entry one is put first; empty ids are skipped',
      [dev('audioinput', ''), dev('audioinput', 'a1'), dev('videoinput', 'cam')],
      [
        ['default', 'По умолчанию'],
        ['a1', 'Микрофон 1'],
      ],
    ],
    ['nothing from the system', [], [['default', 'По умолчанию']]],
  ])('%s', (_what, devices, shown) => {
    expect(deviceOptions(devices, 'audioinput').map((o) => [o.value, o.label])).toEqual(shown);
  });

  it('speakers are numbered as speakers', () => {
    expect(deviceOptions([dev('audiooutput', 's1')], 'audiooutput')[1]).toEqual({
      value: 's1',
      label: 'Динамики 1',
    });
  });
});

describe('the voice settings page', () => {
  const settingsBefore = VoiceSettingsStore.getState();
  const changeSettings = vi.fn(async (): Promise<string | null> => null);
  let devices: ReturnType<typeof dev>[] = [];
  const getUserMedia = vi.fn();

  beforeEach(() => {
    devices = [dev('audioinput', 'default'), dev('audioinput', 'a1'), dev('audiooutput', 'default')];
    changeSettings.mockClear();
    VoiceStore.setState({ changeSettings });
    Object.defineProperty(navigator, 'mediaDevices', {
      configurable: true,
      value: {
        enumerateDevices: async () => devices,
        getUserMedia,
        addEventListener: vi.fn(),
        removeEventListener: vi.fn(),
      },
    });
  });
  afterEach(() => {
    VoiceSettingsStore.setState(settingsBefore, true);
    Reflect.deleteProperty(navigator, 'mediaDevices');
  });

  it('a failed device change shows why and keeps the old device shown', async () => {
    changeSettings.mockResolvedValueOnce(
      'Не удалось переключить микрофон. Что-то пошло не так. Попробуй ещё раз.',
    );
    render(<VoicePage />);
    const mic = (await screen.findByRole('combobox', { name: 'Микрофон' })) as HTMLSelectElement;
    await screen.findByRole('option', { name: 'Микрофон 2' });
    fireEvent.change(mic, { target: { value: 'a1' } });
    expect(changeSettings).toHaveBeenCalledWith({ inputId: 'a1' });
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Не удалось переключить микрофон. Что-то пошло не так. Попробуй ещё раз.',
    );
    expect(mic.value).toBe('default');
  });

  it('the mode chooser and noise suppression go through the voice store', async () => {
    render(<VoicePage />);
    const modes = screen.getByRole('radiogroup', { name: 'Режим Говорилки' });
    expect(modes.textContent).toContain(
      'Зажми кнопку (или клавишу Ё) и говори. Отпустил — микрофон выключен.',
    );
    fireEvent.click(screen.getByRole('radio', { name: /^Гибрид/ }));
    expect(changeSettings).toHaveBeenLastCalledWith({ mode: 'hybrid' });
    fireEvent.click(screen.getByRole('switch', { name: 'Шумоподавление' }));
    expect(changeSettings).toHaveBeenLastCalledWith({ noiseSuppression: false });
    await screen.findByRole('button', { name: 'Показать названия устройств' });
  });

  it('names the devices after microphone access, stopping the tracks it got; a refusal says so in the system’s words', async () => {
    choosePlatform({ ...createBrowserPlatform(), texts: systemTexts('linux') });
    const stop = vi.fn();
    getUserMedia.mockRejectedValueOnce(new DOMException('no', 'NotAllowedError'));
    getUserMedia.mockImplementationOnce(async () => {
      devices = devices.map((d) => ({ ...d, label: d.deviceId === 'a1' ? 'USB-гарнитура' : 'Встроенный' }));
      return { getTracks: () => [{ stop }] };
    });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(<VoicePage />);
    const reveal = await screen.findByRole('button', { name: 'Показать названия устройств' });
    fireEvent.click(reveal);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Нет доступа к микрофону — разрешите его в параметрах системы.',
    );
    fireEvent.click(reveal);
    await screen.findByRole('option', { name: 'USB-гарнитура' });
    expect(stop).toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Показать названия устройств' })).toBeNull();
  });
});
