import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { PickerBar } from './picker-bar';

// The shell as the bar sees it: commands recorded (and failing), events fired by the test.
const calls: Array<[string, Record<string, unknown>]> = [];
const handlers = new Map<string, Set<(p: unknown) => void>>();
const bridge = {
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    throw new Error('окно выбора закрыто');
  },
  listen: (event: string, handler: (p: unknown) => void) => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event)!.add(handler);
    return () => handlers.get(event)!.delete(handler);
  },
  emit: async () => {},
  serviceOrigin: 'http://127.0.0.1:8787',
  windowLabel: 'media-picker',
};

const page = (url: string, title: string) =>
  act(() => {
    for (const h of handlers.get('media-picker-page') ?? []) h({ url, title });
  });
const choose = () => screen.getByRole('button', { name: 'Выбрать это видео' });

beforeEach(() => {
  calls.length = 0;
  handlers.clear();
  window.__ZEYO_BRIDGE__ = bridge;
});
afterEach(() => {
  delete window.__ZEYO_BRIDGE__;
});

describe('PickerBar', () => {
  it('asks for a video page until one is open', async () => {
    render(<PickerBar site="rutube" />);
    expect(screen.getByText('Найдите ролик на Rutube')).toBeTruthy();
    expect(screen.getByText('Откройте его страницу — и нажмите «Выбрать это видео»')).toBeTruthy();
    expect(choose()).toHaveProperty('disabled', true);
    await page('https://rutube.ru/channel/1/', 'Канал | RUTUBE');
    expect(choose()).toHaveProperty('disabled', true);
  });

  it('sends the last reported address with the cleaned title, and swallows failures', async () => {
    render(<PickerBar site="vk" />);
    await page('https://vkvideo.ru/video-1_2', 'Первое | VK Видео');
    await page('https://vkvideo.ru/video-5_6', 'Закат над морем | VK Видео');
    expect(screen.getByText('Закат над морем')).toBeTruthy();
    expect(screen.getByText('VK Видео · можно выбрать')).toBeTruthy();
    await act(async () => fireEvent.click(choose()));
    expect(calls).toEqual([
      ['media_picker_choose', { url: 'https://vkvideo.ru/video-5_6', title: 'Закат над морем' }],
    ]);
  });

  it('names an untitled video "Видео" and sends an empty title', async () => {
    render(<PickerBar site="vk" />);
    await page('https://vkvideo.ru/video-5_6', 'VK Видео');
    expect(screen.getByText('Видео')).toBeTruthy();
    await act(async () => fireEvent.click(choose()));
    expect(calls).toEqual([['media_picker_choose', { url: 'https://vkvideo.ru/video-5_6', title: '' }]]);
  });

  it('goes back and closes through the shell', async () => {
    render(<PickerBar site="vk" />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Назад' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Закрыть' })));
    expect(calls.map(([c]) => c)).toEqual(['media_picker_back', 'media_picker_close']);
  });
});
