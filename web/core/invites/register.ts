// Invitations: picked up at start (deep links, the page address) and taken by the frame once shown.
import { addFrameTask, addStartTask } from '../plug-in';
import { consumePendingInvites } from './invite-consumer';
import { startInviteHandling } from './invite-handling';

export function register(): void {
  addStartTask(() => void startInviteHandling());
  addFrameTask(consumePendingInvites);
}
