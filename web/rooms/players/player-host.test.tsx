import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeShell } from '../../core/test-support/fake-shell';
import { RoomStore } from '../room-store';
import { NO_VIDEO } from '../sync/host-room';
import type { Room } from '../types';
import { PlayerHost } from './player-host';
import { forgetVideoDrawing } from './video-drawing';

const initial = RoomStore.getState();
const room = { room_code: 'ROOM01', owner_id: 'host', video_url: null } as unknown as Room;
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe('the player area waits for the video drawing', () => {
  const shell = fakeShell();
  beforeEach(() => {
    forgetVideoDrawing();
    RoomStore.setState({ room, messages: [] });
  });
  afterEach(() => {
    shell.uninstall();
    RoomStore.setState(initial, true);
  });

  it('mounts only once the shell has answered, and asks once per page', async () => {
    shell.install();
    let answer = () => {};
    shell.answers.prepare_video_drawing = () => new Promise<null>((r) => (answer = () => r(null)));
    const first = render(<PlayerHost />);
    await settle();
    expect(screen.queryByText(NO_VIDEO)).toBeNull();
    answer();
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    first.unmount();

    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(shell.commands().filter((c) => c === 'prepare_video_drawing')).toHaveLength(1);
  });

  it('still shows the player when the shell refuses, and says why in the log', async () => {
    shell.install(); // no answer: refused as an unknown command
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(warn).toHaveBeenCalledWith('video drawing', expect.any(Error));
    warn.mockRestore();
  });

  it('asks nothing in a browser', async () => {
    shell.uninstall();
    const before = shell.calls.length;
    render(<PlayerHost />);
    await settle();
    expect(screen.getByText(NO_VIDEO)).toBeTruthy();
    expect(shell.calls.length).toBe(before);
  });
});
