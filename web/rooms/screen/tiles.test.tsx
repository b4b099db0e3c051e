import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { encoded } from '../chat/codec';
import { serverClock } from '../clock';
import { RoomStore } from '../room-store';
import type { RoomMessage } from '../chat/records';
import type { Room } from '../types';
import { RoomScreenStore } from '../screen-store';
import { RoomTiles } from './tiles';

const initial = RoomStore.getState();
const room = { room_code: 'ROOM01', owner_id: 'host', video_url: null } as unknown as Room;
const countdownFrom = (user: string, target: number, id: string): RoomMessage =>
  ({
    id,
    user_id: user,
    display_name: user,
    avatar_url: null,
    type: 'user',
    created_at: new Date().toISOString(),
    ...encoded.countdown(target),
  }) as RoomMessage;

const AHEAD_MS = 7000;
let sendCountdown: Mock<(target: number) => Promise<boolean>>;

beforeEach(() => {
  // This computer's clock is 7 s behind the service's.
  const c = Date.now();
  serverClock.addSample(c, c + AHEAD_MS, c + AHEAD_MS, c);
  sendCountdown = vi.fn(async () => true);
  SessionStore.setState({ user: { id: 'host', name: 'Аня' } as never });
  RoomStore.setState({ room, messages: [], blocked: new Set(), sendCountdown });
  RoomScreenStore.getState().reset();
});
afterEach(() => {
  serverClock.reset();
  RoomStore.setState(initial, true);
});

const tile = (name: string) => screen.queryByRole('button', { name });
const openTimer = () => fireEvent.click(tile('Таймер')!);

describe('the tiles and the host’s timer', () => {
  it('«Отсчёт сейчас» sends a start 3.4 s ahead on the service clock and closes the menu', () => {
    render(<RoomTiles />);
    openTimer();
    const before = Date.now();
    fireEvent.click(screen.getByRole('button', { name: /Отсчёт сейчас/ }));
    const after = Date.now();
    const target = sendCountdown.mock.calls[0][0] as number;
    expect(target).toBeGreaterThanOrEqual(before + AHEAD_MS + 3400);
    expect(target).toBeLessThanOrEqual(after + AHEAD_MS + 3400);
    expect(screen.queryByRole('dialog', { name: 'Таймер' })).toBeNull();
  });

  it('«Назначить сеанс» sends the typed local time on the service clock, and only a time enables it', () => {
    const hhmm = (d: Date) =>
      `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
    render(<RoomTiles />);
    openTimer();
    const field = screen.getByRole('textbox', { name: 'Назначить сеанс' });
    expect(field).toHaveProperty('value', hhmm(new Date(Date.now() + 30 * 60_000)));
    const go = screen.getByRole('button', { name: 'Назначить' });
    fireEvent.change(field, { target: { value: '0:1' } });
    expect(go).toHaveProperty('disabled', true);
    const later = new Date(Date.now() + 2 * 3_600_000);
    later.setSeconds(0, 0);
    fireEvent.change(field, { target: { value: hhmm(later) } });
    expect(go).toHaveProperty('disabled', false);
    fireEvent.click(go);
    // Two reads of the clocks may fall a millisecond apart.
    expect(Math.abs(sendCountdown.mock.calls[0][0] - later.getTime() - AHEAD_MS)).toBeLessThanOrEqual(2);
  });

  it('offers to cancel only the owner’s countdown more than 4 s ahead, shown in local time', () => {
    const serviceNow = serverClock.serverNow();
    const planned = serviceNow + 3_600_000;
    const local = new Date(planned - AHEAD_MS);
    const hhmm = `${String(local.getHours()).padStart(2, '0')}:${String(local.getMinutes()).padStart(2, '0')}`;
    render(<RoomTiles />);
    act(() => RoomStore.setState({ messages: [countdownFrom('guest', planned, 'm1')] }));
    openTimer();
    expect(screen.queryByRole('button', { name: /Отменить сеанс/ })).toBeNull();
    act(() => RoomStore.setState({ messages: [countdownFrom('host', planned, 'm2')] }));
    fireEvent.click(screen.getByRole('button', { name: `Отменить сеанс в ${hhmm}` }));
    expect(sendCountdown).toHaveBeenCalledWith(0);

    openTimer();
    act(() => RoomStore.setState({ messages: [countdownFrom('host', serviceNow + 3000, 'm3')] }));
    expect(screen.queryByRole('button', { name: /Отменить сеанс/ })).toBeNull();
  });

  it('the menu closes on Escape, on a press outside, and when the user stops being the host', () => {
    render(
      <>
        <RoomTiles />
        <p>рядом</p>
      </>,
    );
    const menu = () => screen.queryByRole('dialog', { name: 'Таймер' });
    openTimer();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(menu()).toBeNull();
    openTimer();
    fireEvent.pointerDown(screen.getByText('3·2·1'));
    expect(menu()).not.toBeNull();
    fireEvent.pointerDown(screen.getByText('рядом'));
    expect(menu()).toBeNull();
    openTimer();
    act(() => RoomStore.setState({ room: { ...room, owner_id: 'someone' } }));
    expect(tile('Таймер')).toBeNull();
    expect(RoomScreenStore.getState().timerMenu).toBe(false);
  });

  it('the other tiles toggle their panels (one at a time) and cinema mode', () => {
    render(<RoomTiles />);
    fireEvent.click(tile('Заметки')!);
    expect(RoomScreenStore.getState().panel).toEqual({ kind: 'notes' });
    fireEvent.click(tile('Что посмотрим?')!);
    expect(RoomScreenStore.getState().panel).toEqual({ kind: 'discover' });
    fireEvent.click(tile('Что посмотрим?')!);
    expect(RoomScreenStore.getState().panel).toBeNull();
    expect(tile('Во весь экран')?.getAttribute('title')).toBe('Во весь экран — F');
    openTimer();
    fireEvent.click(tile('Во весь экран')!);
    expect(RoomScreenStore.getState()).toMatchObject({ cinema: true, timerMenu: false });
  });
});
