// The frame takes a pending invitation as soon as it is set, and tells the service once the user has
// really reached a room through a link.
import type { Store } from '../../kit/store';
import { apiRequest } from '../api';
import { askLeave } from '../frame/frame-actions';
import { roomPort } from '../frame/room-port';
import { NavigationStore, type NavigationState } from '../navigation/navigation-store';
import { PendingInviteStore, type PendingInviteState } from './pending-invite-store';

export interface InviteConsumerDeps {
  invites: Store<PendingInviteState>;
  navigation: Store<NavigationState>;
  /** Tells the service that an invitation brought the user into the room. */
  report: (code: string) => void;
}

/** Answers the frame task: it runs while the frame is shown and answers the function that stops. */
export function createInviteConsumer({ invites, navigation, report }: InviteConsumerDeps): () => () => void {
  // The code of a link-made join still to be reported once the room is really reached.
  let reportCode: string | null = null;

  function consume(): void {
    const { code, fromMeet } = invites.getState();
    if (!code) return;
    invites.getState().clear();
    reportCode = fromMeet ? null : code;
    const room = roomPort().current().room;
    if (room && room.room_code.toUpperCase() === code) return;
    const go = () => {
      navigation.getState().selectSection('rooms');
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
    report(code);
  }

  return () => {
    consume();
    const offInvite = invites.subscribe((s, prev) => {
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
  };
}

export const reportInviteJoin = (code: string): void =>
  void apiRequest('POST', 'events/invite-join', { room_code: code }).catch(() => {});

export const consumePendingInvites = createInviteConsumer({
  invites: PendingInviteStore,
  navigation: NavigationStore,
  report: reportInviteJoin,
});
