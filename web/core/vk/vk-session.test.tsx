import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { fakeShell } from '../test-support/fake-shell';
import { VkCard } from './vk-card';
import { VkSessionStore, onMediaPicked, openVkLogin } from './vk-session';

const shell = fakeShell();
const fire = (event: string, payload: unknown) => act(() => shell.fire(event, payload));
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

// What the page's start does once: follow the shell, then ask.
let stopWatching = () => {};
const startWatching = () => (stopWatching = VkSessionStore.getState().watch());

beforeEach(() => {
  shell.install();
  VkSessionStore.setState({ signedIn: null, epoch: 0 });
});
afterEach(() => {
  stopWatching();
  stopWatching = () => {};
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('VK session in the shell', () => {
  it('asks once at start and follows every change the shell reports', async () => {
    shell.answers.vk_session_status = () => true;
    render(<VkCard />);
    startWatching();
    await settle();
    expect(screen.getByText('Вы вошли')).toBeTruthy();
    expect(VkSessionStore.getState().epoch).toBe(0);
    await fire('vk-session-changed', false);
    expect(screen.getByText('Вход не выполнен')).toBeTruthy();
    await fire('vk-session-changed', true);
    expect(VkSessionStore.getState()).toMatchObject({ signedIn: true, epoch: 2 });
    expect(screen.getByText('Ролики VK в комнатах открываются под вашим аккаунтом.')).toBeTruthy();
  });

  it('a failed status reads as unknown, shown as not signed in', async () => {
    shell.answers.vk_session_status = () => {
      throw new Error('boom');
    };
    render(<VkCard />);
    startWatching();
    await settle();
    expect(VkSessionStore.getState().signedIn).toBeNull();
    expect(screen.getByRole('button', { name: 'Войти в VK' })).toBeTruthy();
  });

  it('signing out flips the card at once even when the shell fails', async () => {
    VkSessionStore.setState({ signedIn: true });
    shell.answers.vk_sign_out = () => {
      throw new Error('нет окна');
    };
    render(<VkCard />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Выйти из VK' })));
    await settle();
    expect(shell.commands()).toEqual(['vk_sign_out']);
    expect(screen.getByText('Вход не выполнен')).toBeTruthy();
    expect(VkSessionStore.getState().epoch).toBe(1);
  });

  it('hands picked media to the handler until stopped, even when stopped at once', async () => {
    const picked = vi.fn();
    const stop = onMediaPicked(picked);
    await fire('media-picked', { url: 'https://vkvideo.ru/video-1_2', title: 'Кино' });
    stop();
    await fire('media-picked', { url: 'https://vkvideo.ru/video-3_4', title: 'Ещё' });
    onMediaPicked(picked)();
    await fire('media-picked', { url: 'https://vkvideo.ru/video-5_6', title: 'И ещё' });
    expect(picked.mock.calls).toEqual([[{ url: 'https://vkvideo.ru/video-1_2', title: 'Кино' }]]);
  });
});

describe('VK outside the shell', () => {
  it('opens the login page in a named window and never asks a shell', async () => {
    shell.uninstall();
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openVkLogin();
    startWatching();
    await VkSessionStore.getState().signOut();
    expect(open).toHaveBeenCalledWith('https://vkvideo.ru/login', 'zeyo-vk-login', 'width=900,height=720');
    expect(shell.commands()).toEqual([]);
    expect(VkSessionStore.getState().signedIn).toBeNull();
    render(<VkCard />);
    expect(screen.getByText('Вход не выполнен')).toBeTruthy();
  });
});
