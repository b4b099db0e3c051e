import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { RoomStore } from '../room-store';
import { item, participant, room } from '../testing/room-harness';
import { PlaylistPanel } from './playlist-panel';

// The room's host is demo-liza; three items, the first playing.
const initial = RoomStore.getState();
const queue = [item('first', 1, { is_current: true }), item('second', 2), item('third', 3)];
const people = [
  participant('demo-liza'),
  participant('demo-mark'),
  participant('demo-timur', { can_change_video: true }),
];

const signIn = (id: string) => SessionStore.setState({ user: { id, name: id } as never });

beforeEach(() => RoomStore.setState({ room, queue, participants: people }));
afterEach(() => RoomStore.setState(initial, true));

/** Every control that changes the playlist, as the panel shows them expanded. */
function controls() {
  const panel = screen.getByRole('region', { name: 'Плейлист' });
  return {
    add: within(panel).queryByRole('button', { name: 'Добавить видео в плейлист' }) !== null,
    remove: within(panel).queryAllByRole('button', { name: 'Убрать из плейлиста' }).length,
    drag: within(panel).queryAllByLabelText('Потяните, чтобы поменять порядок').length,
  };
}

describe('who may change the playlist', () => {
  it.each([
    ['the host', 'demo-liza', { add: true, remove: 3, drag: 2 }],
    ['a participant with the video right', 'demo-timur', { add: true, remove: 3, drag: 2 }],
    ['a participant without it', 'demo-mark', { add: false, remove: 0, drag: 0 }],
  ])('%s', (_n, me, expected) => {
    signIn(me);
    render(<PlaylistPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Развернуть' }));
    expect(screen.getByText('second')).toBeTruthy();
    expect(controls()).toEqual(expected);
  });

  it('takes the controls away, open form included, the moment the right is taken back', () => {
    signIn('demo-timur');
    render(<PlaylistPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Добавить видео в плейлист' }));
    expect(screen.getByRole('textbox', { name: 'Ссылка на видео' })).toBeTruthy();
    act(() => RoomStore.setState({ participants: [participant('demo-liza'), participant('demo-timur')] }));
    expect(screen.queryByRole('textbox', { name: 'Ссылка на видео' })).toBeNull();
    expect(controls().add).toBe(false);
  });
});
