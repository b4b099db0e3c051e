import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, screen } from '@testing-library/react';
import { NavigationStore } from '../navigation/navigation-store';
import { chooseSection, goBack, openPage } from './frame-actions';
import { fakeRoomPort } from '../test-support/fake-room';
import { installWindowKeys } from './window-keys';

const leaveFlow = vi.fn((after?: () => void) => after?.());
const RoomLink = fakeRoomPort();

describe('moving inside the frame while in a room', () => {
  let stopKeys = () => {};
  beforeEach(() => {
    leaveFlow.mockClear();
    NavigationStore.setState({ section: 'rooms', stack: [], direction: 'none' });
    RoomLink.setState({ room: { room_code: 'NIGHT', room_name: 'Ночной сеанс' }, leaveFlow });
    stopKeys = installWindowKeys();
  });
  afterEach(() => {
    stopKeys();
    RoomLink.setState({ room: null });
  });

  it('asks before switching sections and switches only after "Выйти"', async () => {
    act(() => chooseSection('friends'));
    const dialog = await screen.findByRole('alertdialog', { name: 'Выйти из комнаты?' });
    expect(dialog.textContent).toContain('Чтобы открыть «Друзья», нужно выйти из комнаты.');
    await act(async () => screen.getByRole('button', { name: 'Отменить' }).click());
    expect(NavigationStore.getState().section).toBe('rooms');
    expect(leaveFlow).not.toHaveBeenCalled();

    act(() => openPage({ kind: 'film', id: 1, title: 'Сталкер' }));
    await screen.findByText('Чтобы открыть «Сталкер», нужно выйти из комнаты.');
    await act(async () => screen.getByRole('button', { name: 'Выйти' }).click());
    expect(leaveFlow).toHaveBeenCalledOnce();
    expect(NavigationStore.getState().stack).toEqual([{ kind: 'film', id: 1, title: 'Сталкер' }]);
  });

  it('back pops pages first, then leaves the room without asking', () => {
    NavigationStore.setState({ stack: [{ kind: 'search' }] });
    expect(goBack()).toBe(true);
    expect(leaveFlow).not.toHaveBeenCalled();
    const esc = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    window.dispatchEvent(esc);
    expect(leaveFlow).toHaveBeenCalledOnce();
    expect(esc.defaultPrevented).toBe(true);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('leaves an unused Escape alone outside a room', () => {
    RoomLink.setState({ room: null });
    const esc = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    window.dispatchEvent(esc);
    expect(esc.defaultPrevented).toBe(false);
  });
});
