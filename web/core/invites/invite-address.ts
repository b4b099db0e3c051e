import { roomPort, type RoomView } from '../frame/room-port';
import { isMeetId, isRoomCode } from './invite-code';
import { PENDING_JOIN_KEY, PENDING_MEET_KEY, sessionGet, sessionSet } from './pending-invite-store';

const segmentsOf = (url: URL) => url.pathname.split('/').filter((s) => s.length > 0);

function decodeSegment(s: string | undefined): string | null {
  if (s === undefined) return null;
  try {
    return decodeURIComponent(s);
  } catch {
    return null;
  }
}

/** The room code a page address carries (`/join?code=`, `/join/CODE`, `/room/CODE`, `/room?code=`,
 * or `?join=` anywhere), in capitals; null when there is none or it is malformed. */
export function roomCodeOfAddress(url: URL): string | null {
  const segs = segmentsOf(url);
  const first = segs[0]?.toLowerCase();
  let raw: string | null;
  if (first === 'join') raw = url.searchParams.get('code') ?? decodeSegment(segs[1]);
  else if (first === 'room') raw = decodeSegment(segs[1]) ?? url.searchParams.get('code');
  else raw = url.searchParams.get('join');
  return isRoomCode(raw) ? raw.toUpperCase() : null;
}

export interface AddressInvite {
  roomCode: string | null;
  /** A meeting to start (only when there is no room code). */
  meetId: string | null;
}

/** Reads the invitation of the page address, tidies the address bar and the tab's storage, and says
 * what to do: a room code to hold as pending, or a meeting to start. */
export function takeAddressInvite(win: Pick<Window, 'location' | 'history'> = window): AddressInvite {
  const url = new URL(win.location.href);
  let roomCode = roomCodeOfAddress(url);
  const firstSeg = () => segmentsOf(url)[0]?.toLowerCase();
  const replace = () => win.history.replaceState(win.history.state, '', url.pathname + url.search + url.hash);

  let meetId: string | null = url.searchParams.get('meet');
  if (isMeetId(meetId)) {
    url.searchParams.delete('meet');
    if (firstSeg() === 'join') url.pathname = '/app';
    replace();
    sessionSet(PENDING_JOIN_KEY, null);
  } else {
    meetId = sessionGet(PENDING_MEET_KEY);
    if (!isMeetId(meetId)) meetId = null;
  }

  if (meetId && !roomCode) {
    sessionSet(PENDING_MEET_KEY, meetId);
    return { roomCode: null, meetId };
  }

  if (roomCode) {
    sessionSet(PENDING_MEET_KEY, null);
    const seg = firstSeg();
    if (seg === 'join' || seg === 'room') url.pathname = '/app';
    url.searchParams.delete('join');
    url.searchParams.delete('code');
    replace();
  } else {
    const stored = sessionGet(PENDING_JOIN_KEY);
    roomCode = isRoomCode(stored) ? stored.toUpperCase() : null;
  }
  if (roomCode) sessionSet(PENDING_JOIN_KEY, roomCode);
  return { roomCode, meetId: null };
}

type AddressWindow = Pick<Window, 'location' | 'history'>;

function showRoomInAddress(code: string | null, win: AddressWindow): void {
  const url = new URL(win.location.href);
  let path: string;
  if (code) path = `/room/${encodeURIComponent(code)}`;
  else if (segmentsOf(url)[0]?.toLowerCase() === 'room') path = '/app';
  else return;
  if (url.pathname === path) return;
  url.pathname = path;
  win.history.replaceState(win.history.state, '', url.pathname + url.search + url.hash);
}

/** In a browser the address names the room while the user is in it (`/room/CODE`), so a reload or the
 * copied address comes back into it; leaving the room takes the address back to `/app`. */
export function keepRoomInAddress(win: AddressWindow = window): () => void {
  const codeOf = (v: RoomView) => v.room?.room_code ?? null;
  showRoomInAddress(codeOf(roomPort().current()), win);
  return roomPort().subscribe((v, prev) => {
    if (codeOf(v) !== codeOf(prev)) showRoomInAddress(codeOf(v), win);
  });
}
