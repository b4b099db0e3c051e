// The frame takes a pending invitation as soon as it is set, and tells the service once the user has
// really reached a room through a link.
import { apiRequest } from '../api';
import { askLeave } from '../frame/frame-actions';
import { roomPort } from '../frame/room-port';
import { NavigationStore } from '../navigation/navigation-store';
import { PendingInviteStore } from './pending-invite-store';

let reportCode: string | null = null;

function consume(): void {
  const { code, fromMeet } = PendingInviteStore.getState();
  if (!code) return;
  PendingInviteStore.getState().clear();
  reportCode = fromMeet ? null : code;
  const room = roomPort().current().room;
  if (room && room.room_code.toUpperCase() === code) return;
  const go = () => {
    NavigationStore.getState().selectSection('rooms');
    void roomPort().join(code);
  };
  if (room) {
    void askLeave(
      `комната ${code}`,
      go,
      `Вас зовут в комнату ${code}. Чтобы перейти туда, нужно выйти из текущей.`,
    );
  } else {
    go();
  }
}

function maybeReport(): void {
  const room = roomPort().current().room;
  if (!reportCode || !room || room.room_code.toUpperCase() !== reportCode) return;
  const code = reportCode;
  reportCode = null;
  apiRequest('POST', 'events/invite-join', { room_code: code }).catch(() => {});
}

/** Runs while the frame is shown; answers the function that stops. */
export function consumePendingInvites(): () => void {
  consume();
  const offInvite = PendingInviteStore.subscribe((s, prev) => {
    if (s.code && s.code !== prev.code) consume();
  });
  const offRoom = roomPort().subscribe((s, prev) => {
    if (s.room !== prev.room) maybeReport();
  });
  maybeReport();
  return () => {
    offInvite();
    offRoom();
  };
}

export function resetInviteReportForTests(): void {
  reportCode = null;
}
