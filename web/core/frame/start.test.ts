import { beforeAll, describe, expect, it } from 'vitest';
import { act } from '@testing-library/react';
import { SessionStore } from '../session/session-store';
import { briefRoom, fakeRoomPort } from '../test-support/fake-room';
import { fakeShell } from '../test-support/fake-shell';
import { register as registerVk } from '../vk/register';
import { VkSessionStore } from '../vk/vk-session';
import { startApp } from './start';

// One page start for the whole file, as the page has: the start tasks run once.
const shell = fakeShell();
const room = fakeRoomPort();
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeAll(async () => {
  shell.install();
  shell.answers.vk_session_status = () => true;
  shell.answers.set_close_to_tray = () => null;
  shell.answers.webview_set_zoom = () => null;
  registerVk();
  startApp();
  await settle();
});

describe('the page start', () => {
  it('follows the VK sign-in from the start: asks once, then hears every change', async () => {
    expect(shell.commands().filter((c) => c === 'vk_session_status')).toHaveLength(1);
    expect(VkSessionStore.getState().signedIn).toBe(true);
    const epoch = VkSessionStore.getState().epoch;
    act(() => shell.fire('vk-session-changed', false));
    expect(VkSessionStore.getState()).toMatchObject({ signedIn: false, epoch: epoch + 1 });
  });

  it('takes the user out of the room on signing out, and only then', async () => {
    act(() => SessionStore.setState({ state: 'authorized' }));
    room.setState({ room: briefRoom('NIGHT') });
    act(() => SessionStore.setState({ state: 'incomplete' }));
    expect(room.getState().room).not.toBeNull();
    act(() => SessionStore.setState({ state: 'unauthorized' }));
    await settle();
    expect(room.getState().room).toBeNull();
  });
});
