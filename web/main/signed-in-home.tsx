import { Avatar } from '../kit/avatar';
import { Button } from '../kit/button';
import { displayName } from '../kit/format';
import { SessionStore } from '../core/session';

// Shown to a signed-in, complete, consenting user until the application frame takes this place.
export function SignedInHome() {
  const user = SessionStore((s) => s.user);
  return (
    <main className="auth-loading">
      <div style={{ display: 'grid', justifyItems: 'center', gap: 14 }}>
        <Avatar name={displayName(user, 'Гость')} url={user?.avatar_url} size={72} />
        <h1 style={{ margin: 0 }}>{displayName(user, 'Гость')}</h1>
        <Button variant="ghost" icon="leave" onClick={() => void SessionStore.getState().logout()}>
          Выйти из аккаунта
        </Button>
      </div>
    </main>
  );
}
