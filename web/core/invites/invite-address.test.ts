import { afterEach, describe, expect, it } from 'vitest';
import { briefRoom, fakeRoomPort } from '../test-support/fake-room';
import { keepRoomInAddress, roomCodeOfAddress, takeAddressInvite } from './invite-address';

describe('roomCodeOfAddress', () => {
  it.each<[string, string | null]>([
    ['/join?code=abc123', 'ABC123'],
    ['/JOIN/abc123', 'ABC123'],
    ['/join/other?code=abc123', 'ABC123'],
    ['/room/night', 'NIGHT'],
    ['/room?code=night', 'NIGHT'],
    ['/app?join=night', 'NIGHT'],
    ['/?join=night', 'NIGHT'],
    ['/app?code=night', null],
    ['/join?code=ab', null],
    ['/join?code=abcdefghijklmnopq', null],
    ['/room/bad%20code', null],
    ['/room/%E0%A4%A', null],
  ])('%s → %s', (path, code) => {
    expect(roomCodeOfAddress(new URL(path, 'http://127.0.0.1:8787'))).toBe(code);
  });
});

describe('takeAddressInvite', () => {
  afterEach(() => {
    sessionStorage.clear();
    window.history.replaceState(null, '', '/');
  });

  const at = (path: string) => window.history.replaceState(null, '', path);
  const here = () => window.location.pathname + window.location.search;

  it('takes a room code, tidies the address and remembers it for the tab', () => {
    sessionStorage.setItem('zeyo.pendingMeet', 'abcdefabcdef');
    at('/join?code=abc123&utm=x');
    expect(takeAddressInvite()).toEqual({ roomCode: 'ABC123', meetId: null });
    expect(here()).toBe('/app?utm=x');
    expect(sessionStorage.getItem('zeyo.pendingJoin')).toBe('ABC123');
    expect(sessionStorage.getItem('zeyo.pendingMeet')).toBeNull();
  });

  it('a meeting link wins over a stored room code and is kept for the tab', () => {
    sessionStorage.setItem('zeyo.pendingJoin', 'OLD');
    at('/join?meet=Ab12Cd34Ef56');
    expect(takeAddressInvite()).toEqual({ roomCode: null, meetId: 'Ab12Cd34Ef56' });
    expect(here()).toBe('/app');
    expect(sessionStorage.getItem('zeyo.pendingJoin')).toBeNull();
    expect(sessionStorage.getItem('zeyo.pendingMeet')).toBe('Ab12Cd34Ef56');
  });

  it('after a reload picks up what the tab remembered, ignoring garbage', () => {
    at('/app');
    sessionStorage.setItem('zeyo.pendingJoin', 'night');
    expect(takeAddressInvite()).toEqual({ roomCode: 'NIGHT', meetId: null });
    sessionStorage.setItem('zeyo.pendingJoin', 'no spaces allowed');
    sessionStorage.setItem('zeyo.pendingMeet', 'short');
    expect(takeAddressInvite()).toEqual({ roomCode: null, meetId: null });
  });

  it('leaves an address without an invitation alone', () => {
    at('/app?tab=1');
    expect(takeAddressInvite()).toEqual({ roomCode: null, meetId: null });
    expect(here()).toBe('/app?tab=1');
  });
});

describe('keepRoomInAddress', () => {
  const port = fakeRoomPort();
  const here = () => window.location.pathname + window.location.search + window.location.hash;
  afterEach(() => {
    port.setState({ room: null });
    window.history.replaceState(null, '', '/');
  });

  it('names the room the user is in, follows a move to another and goes back to /app on leaving', () => {
    window.history.replaceState(null, '', '/app?utm=x#top');
    const stop = keepRoomInAddress();
    expect(here()).toBe('/app?utm=x#top');
    port.setState({ room: briefRoom('KINO9') });
    expect(here()).toBe('/room/KINO9?utm=x#top');
    // Once there, a reload of this address is an invitation into the same room.
    expect(roomCodeOfAddress(new URL(window.location.href))).toBe('KINO9');
    port.setState({ room: briefRoom('NIGHT') });
    expect(here()).toBe('/room/NIGHT?utm=x#top');
    port.setState({ room: null });
    expect(here()).toBe('/app?utm=x#top');
    stop();
    port.setState({ room: briefRoom('LATE1') });
    expect(here()).toBe('/app?utm=x#top');
  });

  it('leaves an address that names no room alone when no room is held, and adds no history entries', () => {
    window.history.replaceState(null, '', '/settings-page');
    const before = window.history.length;
    const stop = keepRoomInAddress();
    port.setState({ room: null, error: 'Комнату удалили.' });
    expect(here()).toBe('/settings-page');
    port.setState({ room: briefRoom('KINO9') });
    port.setState({ room: null });
    expect(window.history.length).toBe(before);
    stop();
  });
});
