// The way to watch with a friend whose mood is live: into the room an invitation opened, or an
// invitation, or nothing when the friend cannot be asked.
import { roomPort } from '../../core/frame/room-port';
import { Button } from '../../kit/button';
import { displayName } from '../../kit/format';
import { Spinner } from '../../kit/spinner';
import type { Store } from '../../kit/store';
import type { UserSummary } from '../people';
import { WatchMoodStore, type WatchMoodState } from './mood-store';
import type { Mood } from './types';

export function InviteButton({
  user,
  mood,
  store = WatchMoodStore,
}: {
  user: UserSummary;
  mood: Mood;
  store?: Store<WatchMoodState>;
}) {
  const inviting = store((s) => !!s.inviting[user.id]);
  const failed = store((s) => !!s.errors[user.id]);
  const joining = roomPort().use((s) => s.joining);
  const name = displayName(user);
  if (mood.room_code) {
    const code = mood.room_code;
    return (
      <Button
        aria-label={`Позвали, войти в комнату с ${name}`}
        disabled={joining}
        onClick={() => void roomPort().join(code)}
      >
        Войти
      </Button>
    );
  }
  if (!mood.can_invite) return null;
  if (inviting) return <Spinner size={22} />;
  return (
    <Button
      variant={failed ? 'ghost' : 'gradient'}
      aria-label={`Позвать ${name} смотреть вместе`}
      onClick={() => void store.getState().invite(user.id)}
    >
      {failed ? 'Ещё раз' : 'Позвать'}
    </Button>
  );
}

/** The last invitation failure for this friend, if any. */
export function InviteError({
  userId,
  store = WatchMoodStore,
}: {
  userId: string;
  store?: Store<WatchMoodState>;
}) {
  const error = store((s) => s.errors[userId]);
  return error ? (
    <span className="mood-row__error" role="alert">
      {error}
    </span>
  ) : null;
}
