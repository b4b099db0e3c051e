// Where invitations come from: links the shell hands over (the one that started the application and
// every later one), and in a browser the page address and what the tab remembered.
import { platform } from '../platform';
import { ApiError, apiRequest, onConnectivityRestored } from '../api';
import { SessionStore } from '../session/session-store';
import { authLinkQuery, finishBrowserReturn, isAuthLink, redeemSignIn } from '../session/oauth';
import { roomPort } from '../frame/room-port';
import { findInviteCode } from './invite-code';
import { keepRoomInAddress, takeAddressInvite } from './invite-address';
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
    setRoomError: (text) => roomPort().setError(text),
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
  const deepLinks = platform().deepLinks;
  if (deepLinks) {
    deepLinks.onLinks((links) => links.forEach(handleLink));
    try {
      (await deepLinks.current()).forEach(handleLink);
    } catch (e) {
      console.warn('deep link', e);
    }
    return;
  }
  void finishBrowserReturn();
  const { roomCode, meetId } = takeAddressInvite();
  keepRoomInAddress();
  if (meetId) startMeet(meetId);
  if (roomCode) {
    PendingInviteStore.getState().setCode(roomCode);
    mirrorPendingJoin();
  }
}
