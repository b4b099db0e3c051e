import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { NavigationStore } from '../navigation/navigation-store';
import { ThemeStore } from '../prefs/theme-store';
import { briefRoom, fakeRoomPort } from '../test-support/fake-room';
import { fakeShell } from '../test-support/fake-shell';
import { Frame } from './frame';
import { FrameSlots } from './frame-slots';
import { Toolbar } from './toolbar';

const shell = fakeShell();
const room = fakeRoomPort();
const theme = () => document.documentElement.getAttribute('data-theme');
const badges = () => shell.calls.filter(([c]) => c === 'window_set_badge_count').map(([, a]) => a.count);

beforeEach(() => {
  shell.install();
  shell.answers.window_set_badge_count = () => null;
  room.setState({ room: null });
  NavigationStore.setState({ section: 'rooms', stack: [], direction: 'none' });
  FrameSlots.setState({ unreadMessages: 0, unreadNotifications: 0, roomScreen: () => <p>экран комнаты</p> });
  ThemeStore.getState().setThemeChoice(2);
});
afterEach(() => {
  shell.uninstall();
  ThemeStore.getState().setThemeChoice(1);
});

describe('the frame', () => {
  it('is dark while a room is shown and returns to the chosen theme after it', () => {
    render(<Frame />);
    expect(theme()).toBe('light');
    act(() => room.setState({ room: briefRoom('NIGHT') }));
    expect(theme()).toBe('dark');
    act(() => room.setState({ room: null }));
    expect(theme()).toBe('light');
  });

  it('shows the unread count as the badge and clears it when it goes', () => {
    FrameSlots.setState({ unreadMessages: 2, unreadNotifications: 1 });
    const { unmount } = render(<Frame />);
    expect(badges()).toEqual([3]);
    act(() => FrameSlots.setState({ unreadNotifications: 0 }));
    unmount();
    expect(badges()).toEqual([3, 2, 0]);
  });
});

describe('the toolbar', () => {
  it('opens a page only when it is not already on top', () => {
    render(<Toolbar />);
    const kinds = () => NavigationStore.getState().stack.map((p) => p.kind);
    fireEvent.click(screen.getByRole('button', { name: 'Поиск' }));
    fireEvent.click(screen.getByRole('button', { name: 'Поиск' }));
    expect(kinds()).toEqual(['search']);
    fireEvent.click(screen.getByRole('button', { name: 'Сообщения' }));
    fireEvent.click(screen.getByRole('button', { name: 'Поиск' }));
    expect(kinds()).toEqual(['search', 'messages', 'search']);
  });
});
