// The one action a person's relation to the user allows: add, accept, withdraw — or a word when there is
// nothing to do (the user themself, a friend already). Shared by the people search and the profile.
import { SessionStore } from '../../core/session/session-store';
import { Button } from '../../kit/button';
import { useShallow } from '../../kit/store';
import type { UserSummary } from '../people';
import { BUSY, FriendsStore } from './friends-store';
import './friends.css';

export function RelationButton({
  user,
  busy,
  onResult,
}: {
  user: UserSummary;
  busy: string | null;
  onResult: (t: string | null) => void;
}) {
  const me = SessionStore((s) => s.user?.id ?? null);
  // Subscribing to the lists re-renders the row when its relation changes.
  const relation = FriendsStore(
    useShallow((s) => {
      const r = s.relation(user.id);
      if (!r) return 'none';
      if (s.friends.includes(r)) return 'friend';
      return s.incoming.includes(r) ? 'incoming' : 'outgoing';
    }),
  );
  if (user.id === me) return <span className="add-friends__note">Это вы</span>;
  if (relation === 'friend') return <span className="add-friends__note">В друзьях</span>;
  const act = () =>
    void FriendsStore.getState()
      .act(user)
      .then((r) => r !== BUSY && onResult(r));
  const label =
    relation === 'incoming' ? 'Принять' : relation === 'outgoing' ? 'Отменить заявку' : 'Добавить';
  return (
    <Button
      variant={relation === 'outgoing' ? 'ghost' : 'gradient'}
      icon={relation === 'none' ? 'personAdd' : relation === 'incoming' ? 'check' : undefined}
      disabled={busy !== null}
      onClick={act}
    >
      {label}
    </Button>
  );
}
