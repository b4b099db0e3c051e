// The rows of the friends section's lists with their actions. While any action runs every row's
// buttons wait, and the row it runs for shows a spinner instead.
import { FrameSlots } from '../../core/frame/frame-slots';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { Button } from '../../kit/button';
import { askConfirm } from '../../kit/confirm-dialog';
import { displayName } from '../../kit/format';
import { PersonRow } from '../people';
import { BUSY, FriendsStore, type ActionResult } from './friends-store';
import type { Friendship } from './types';

/** Tells the section how an action went: a sentence to show, or null to clear the line. */
export type Report = (text: string | null) => void;

const reportWith = (report: Report) => (result: ActionResult) => {
  if (result !== BUSY) report(result);
};

// Direct messages are their own feature: «Написать» appears once it has put its page into the frame.
function useMessagesPage(): boolean {
  return FrameSlots((s) => !!s.pages.messages);
}

async function removeFriend(record: Friendship, report: Report) {
  const sure = await askConfirm({
    title: 'Удалить из друзей?',
    text: `${displayName(record.user)} пропадёт из списка друзей. Заявку можно будет отправить снова.`,
    confirmLabel: 'Удалить',
    destructive: true,
  });
  if (sure) reportWith(report)(await FriendsStore.getState().remove(record));
}

export function FriendRow({
  record,
  busy,
  report,
}: {
  record: Friendship;
  busy: string | null;
  report: Report;
}) {
  const messages = useMessagesPage();
  return (
    <PersonRow
      user={record.user}
      busy={busy === record.user.id}
      actions={
        <>
          {messages && (
            <Button
              variant="ghost"
              icon="chat"
              disabled={busy !== null}
              onClick={() => NavigationStore.getState().push({ kind: 'messages' })}
            >
              Написать
            </Button>
          )}
          <Button
            variant="ghost"
            danger
            disabled={busy !== null}
            onClick={() => void removeFriend(record, report)}
          >
            Удалить
          </Button>
        </>
      }
    />
  );
}

export function IncomingRow({
  record,
  busy,
  report,
}: {
  record: Friendship;
  busy: string | null;
  report: Report;
}) {
  const done = reportWith(report);
  return (
    <PersonRow
      user={record.user}
      busy={busy === record.user.id}
      actions={
        <>
          <Button
            icon="check"
            disabled={busy !== null}
            onClick={() => void FriendsStore.getState().act(record.user).then(done)}
          >
            Принять
          </Button>
          <Button
            variant="ghost"
            disabled={busy !== null}
            onClick={() => void FriendsStore.getState().remove(record).then(done)}
          >
            Отклонить
          </Button>
        </>
      }
    />
  );
}

export function OutgoingRow({
  record,
  busy,
  report,
}: {
  record: Friendship;
  busy: string | null;
  report: Report;
}) {
  return (
    <PersonRow
      user={record.user}
      busy={busy === record.user.id}
      actions={
        <Button
          variant="ghost"
          disabled={busy !== null}
          onClick={() => void FriendsStore.getState().remove(record).then(reportWith(report))}
        >
          Отменить
        </Button>
      }
    />
  );
}
