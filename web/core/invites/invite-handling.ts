// Where invitations come from: links the shell hands over (the one that started the application and
// every later one), and in a browser the page address and what the tab remembered.
import { invoke, isDesktop, listen } from '../shell';
import { ApiError, apiRequest, onConnectivityRestored } from '../api';
import { SessionStore } from '../session/session-store';
import { authLinkQuery, finishBrowserReturn, isAuthLink, redeemSignIn } from '../session/oauth';
import { RoomLink } from '../frame/room-link';
import { findInviteCode } from './invite-code';
import { takeAddressInvite } from './invite-address';
import { runMeet } from './meet';
import { PENDING_JOIN_KEY, PENDING_MEET_KEY, PendingInviteStore, sessionSet } from './pending-invite-store';

export function handleLink(link: unknown): void {
  if (typeof link !== 'string') return;
  if (isAuthLink(link)) {
    void redeemSignIn(authLinkQuery(link));
    return;
  }
  const code = findInviteCode(link);
  if (code) PendingInviteStore.getState().setCode(code);
}

let stopMeet: (() => void) | null = null;

export function startMeet(id: string): void {
  stopMeet?.();
  stopMeet = runMeet(id, {
    enter: (meetId) =>
      apiRequest('POST', `meet/${encodeURIComponent(meetId)}/enter`) as Promise<{ room_code?: unknown }>,
    isAuthorized: () => SessionStore.getState().state === 'authorized',
    isGone: (e) => e instanceof ApiError && e.status === 404,
    setRoomError: (text) => RoomLink.getState().setError(text),
    forgetStoredMeet: () => sessionSet(PENDING_MEET_KEY, null),
    deliverCode: (code) => PendingInviteStore.getState().setCode(code, true),
    watchTriggers: (attempt) => {
      const offSession = SessionStore.subscribe(attempt);
      const offNet = onConnectivityRestored(attempt);
      return () => {
        offSession();
        offNet();
      };
    },
  });
}

function mirrorPendingJoin(): void {
  PendingInviteStore.subscribe((s, prev) => {
    if (s.code === prev.code) return;
    sessionSet(PENDING_JOIN_KEY, s.code);
  });
}

export async function startInviteHandling(): Promise<void> {
  if (isDesktop()) {
    listen<unknown>('deep-link://new-url', (links) => {
      if (Array.isArray(links)) links.forEach(handleLink);
    });
    try {
      const links = await invoke<unknown>('deep_link_get_current');
      if (Array.isArray(links)) links.forEach(handleLink);
    } catch (e) {
      console.warn('deep link', e);
    }
    return;
  }
  void finishBrowserReturn();
  const { roomCode, meetId } = takeAddressInvite();
  if (meetId) startMeet(meetId);
  if (roomCode) {
    PendingInviteStore.getState().setCode(roomCode);
    mirrorPendingJoin();
  }
}
