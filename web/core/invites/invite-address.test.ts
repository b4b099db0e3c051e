import { afterEach, describe, expect, it } from 'vitest';
import { roomCodeOfAddress, takeAddressInvite } from './invite-address';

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
