import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { choosePlatform } from '../../core/platform';
import { createBrowserPlatform } from '../../core/platform/browser';
import { systemTexts } from '../../core/platform/system-names';
import { RoomStore } from '../room-store';
import { participant, room } from '../testing/room-harness';
import { VoiceBar } from './voice-bar';
import { VoiceSettingsStore, type VoiceMode } from './voice-settings';
import { VoiceStore, type VoiceState } from './voice-store';

const roomBefore = RoomStore.getState();
const voiceBefore = VoiceStore.getState();
const modeBefore = VoiceSettingsStore.getState().mode;
const ops = {
  connect: vi.fn(async () => {}),
  disconnect: vi.fn(),
  beginTalking: vi.fn(),
  endTalking: vi.fn(),
  setOpenMic: vi.fn(),
  unlockAudio: vi.fn(async () => {}),
};

function show(fields: Partial<VoiceState>, mode: VoiceMode = 'pushToTalk') {
  VoiceSettingsStore.setState({ mode });
  RoomStore.setState({
    room,
    participants: [
      participant('demo-mark', { display_name: 'Марк' }),
      participant('demo-anya', { display_name: ' ' }),
    ],
  });
  VoiceStore.setState({ ...ops, ...fields });
  return render(<VoiceBar />);
}

const connected: Partial<VoiceState> = { state: 'connected', speakers: new Set() };

beforeEach(() => {
  for (const op of Object.values(ops)) op.mockClear();
});
afterEach(() => {
  RoomStore.setState(roomBefore, true);
  VoiceStore.setState(voiceBefore, true);
  VoiceSettingsStore.setState({ mode: modeBefore });
  choosePlatform(createBrowserPlatform());
});

describe('the voice bar', () => {
  it('connects to the room when shown and disconnects when gone', () => {
    const { unmount } = show({ state: 'disconnected' });
    expect(ops.connect).toHaveBeenCalledWith('ROOM1');
    unmount();
    expect(ops.disconnect).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['connecting', { state: 'connecting' }, 'Подключаем голос…', false],
    [
      'failed for now',
      { state: 'failed', error: 'Не удалось подключить голос. Нет соединения.', retryable: true },
      'Не удалось подключить голос. Нет соединения.',
      true,
    ],
    [
      'failed where another try cannot help',
      { state: 'failed', error: 'Не удалось подключить голос. Здесь голос недоступен.', retryable: false },
      'Не удалось подключить голос. Здесь голос недоступен.',
      false,
    ],
    ['ended by the server', { state: 'disconnected' }, 'Голос отключён', true],
    ['connected and quiet', connected, 'Голос подключён', false],
    ['the microphone published', { ...connected, micOn: true }, 'Микрофон включён — вас слышат', false],
    ['muted by the host', { ...connected, micOn: false, openMic: false }, 'Голос подключён', false],
    [
      'someone speaking, unknown people included',
      { ...connected, micOn: true, speakers: new Set(['demo-mark', 'demo-anya', 'stranger']) },
      'Говорит: Марк, Участник, Участник',
      false,
    ],
  ] as [string, Partial<VoiceState>, string, boolean][])('%s', (_what, fields, text, retry) => {
    show(fields);
    expect(screen.getByRole('status').textContent).toBe(text);
    const again = screen.queryByRole('button', { name: 'Повторить' });
    expect(!!again).toBe(retry);
    if (again) {
      ops.connect.mockClear();
      fireEvent.click(again);
      expect(ops.connect).toHaveBeenCalledWith('ROOM1');
    }
  });

  it.each([
    ['a browser', systemTexts('windows'), 'Нет доступа к микрофону — разрешите его в параметрах Windows.'],
    [
      'the Linux shell',
      systemTexts('linux'),
      'Нет доступа к микрофону — разрешите его в параметрах системы.',
    ],
  ])('in %s shows its own denied hint, and unlocks blocked audio on request', (_where, texts, hint) => {
    choosePlatform({ ...createBrowserPlatform(), texts });
    show({ ...connected, micDenied: true, audioBlocked: true });
    screen.getByText(hint);
    fireEvent.click(screen.getByRole('button', { name: 'Включить звук' }));
    expect(ops.unlockAudio).toHaveBeenCalled();
  });

  it.each([
    ['pushToTalk', { ...connected }, 'Удерживайте, чтобы говорить Ё', true, null],
    ['hybrid', { ...connected, openMic: true }, 'Микрофон и так включён', false, 'Выключить микрофон'],
    ['hybrid', { ...connected, talking: true }, 'Говорю…', true, 'Включить микрофон насовсем'],
    ['openMicrophone', { ...connected, openMic: false }, null, false, 'Микрофон выключен'],
    ['openMicrophone', { ...connected, openMic: true }, null, false, 'Микрофон включён'],
  ] as [VoiceMode, Partial<VoiceState>, string | null, boolean, string | null][])(
    'in %s the buttons read as they should',
    (mode, fields, talk, talkUsable, mic) => {
      show(fields, mode);
      const talkButton = screen.queryByTitle('Удерживайте кнопку или клавишу Ё');
      expect(talkButton?.textContent ?? null).toBe(talk);
      if (talkButton) expect((talkButton as HTMLButtonElement).disabled).toBe(!talkUsable);
      const toggle = screen.queryByRole('button', { pressed: fields.openMic ?? false });
      expect(toggle ? toggle.textContent || toggle.getAttribute('aria-label') : null).toBe(mic);
    },
  );

  it('the talk button talks while the pointer holds it', () => {
    show(connected);
    const talk = screen.getByTitle('Удерживайте кнопку или клавишу Ё');
    fireEvent.pointerDown(talk, { button: 0, pointerId: 1 });
    expect(ops.beginTalking).toHaveBeenCalledTimes(1);
    fireEvent.pointerUp(talk, { button: 0, pointerId: 1 });
    expect(ops.endTalking).toHaveBeenCalled();
  });

  it('the toggle switches the open microphone', () => {
    show({ ...connected, openMic: true }, 'openMicrophone');
    fireEvent.click(screen.getByRole('button', { name: 'Микрофон включён' }));
    expect(ops.setOpenMic).toHaveBeenCalledWith(false);
  });
});

describe('the push-to-talk key', () => {
  const key = (type: 'keydown' | 'keyup', init: KeyboardEventInit, target: EventTarget = window) => {
    const e = new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init });
    act(() => void target.dispatchEvent(e));
    return e;
  };

  it('talks while the key left of 1 is held, in any layout, and stops on release or focus loss', () => {
    show(connected);
    for (const k of ['Ё', '`', 'ё']) {
      ops.beginTalking.mockClear();
      ops.endTalking.mockClear();
      const down = key('keydown', { code: 'Backquote', key: k });
      expect(down.defaultPrevented).toBe(true);
      key('keydown', { code: 'Backquote', key: k, repeat: true });
      expect(ops.beginTalking).toHaveBeenCalledTimes(1);
      key('keyup', { code: 'Backquote', key: k });
      expect(ops.endTalking).toHaveBeenCalledTimes(1);
    }
    act(() => void window.dispatchEvent(new Event('blur')));
    expect(ops.endTalking).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['with Ctrl', { ctrlKey: true }],
    ['with Alt', { altKey: true }],
    ['with Meta', { metaKey: true }],
  ])('is left alone %s', (_what, mods) => {
    show(connected);
    expect(key('keydown', { code: 'Backquote', ...mods }).defaultPrevented).toBe(false);
    expect(ops.beginTalking).not.toHaveBeenCalled();
  });

  it('is left alone in a text field, in open-microphone mode and before connecting', () => {
    const { unmount } = show(connected);
    const field = document.body.appendChild(document.createElement('textarea'));
    key('keydown', { code: 'Backquote' }, field);
    field.remove();
    unmount();
    show(connected, 'openMicrophone');
    key('keydown', { code: 'Backquote' });
    act(() => VoiceStore.setState({ state: 'connecting' }));
    VoiceSettingsStore.setState({ mode: 'hybrid' });
    key('keydown', { code: 'Backquote' });
    expect(ops.beginTalking).not.toHaveBeenCalled();
  });

  it('stops talking when the bar goes away', () => {
    const { unmount } = show(connected);
    key('keydown', { code: 'Backquote' });
    ops.endTalking.mockClear();
    unmount();
    expect(ops.endTalking).toHaveBeenCalled();
  });
});
