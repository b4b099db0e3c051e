import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { fakeShell } from '../core/test-support/fake-shell';
import { PickerBar } from './picker-bar';

// The shell as the bar sees it: every command fails as it does once the picker window is gone.
const shell = fakeShell('media-picker');
const { calls } = shell;
const closed = () => {
  throw new Error('окно выбора закрыто');
};

const page = (url: string, title: string) => act(() => shell.fire('media-picker-page', { url, title }));
const choose = () => screen.getByRole('button', { name: 'Выбрать это видео' });

beforeEach(() => {
  shell.install();
  for (const c of ['media_picker_choose', 'media_picker_back', 'media_picker_close'])
    shell.answers[c] = closed;
});
afterEach(() => shell.uninstall());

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

  it('keeps the bar on an address with a stray percent sign', async () => {
    render(<PickerBar site="vk" />);
    await page('https://vkvideo.ru/search?q=100%', 'Поиск | VK Видео');
    expect(screen.getByText('Найдите ролик на VK Видео')).toBeTruthy();
    await page('https://vkvideo.ru/video-5_6?q=100%', 'Закат | VK Видео');
    expect(choose()).toHaveProperty('disabled', false);
  });

  it('goes back and closes through the shell', async () => {
    render(<PickerBar site="vk" />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Назад' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Закрыть' })));
    expect(calls.map(([c]) => c)).toEqual(['media_picker_back', 'media_picker_close']);
  });
});
