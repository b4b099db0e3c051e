import { useState } from 'react';
import { Avatar } from '../../kit/avatar';
import { Button } from '../../kit/button';
import { askConfirm } from '../../kit/confirm-dialog';
import { displayName } from '../../kit/format';
import { Spinner } from '../../kit/spinner';
import { CardSlot } from '../frame/card-slot';
import { deleteAccount } from '../session/account';
import { SessionStore } from '../session/session-store';
import { Card } from './card';
import { SettingsUi } from './settings-pages';

const handle = (username: string | null | undefined) => {
  const tag = username?.trim().replace(/^@/, '');
  return tag ? `@${tag}` : null;
};

function AccountCard() {
  const user = SessionStore((s) => s.user);
  const openEditor = SettingsUi((s) => s.openProfileEditor);
  const [opening, setOpening] = useState(false);
  const name = displayName(user, 'Гость');
  const tag = handle(user?.username);
  return (
    <Card>
      <div className="account-card">
        <Avatar name={name} url={user?.avatar_url} size={64} />
        <div className="account-card__who">
          <h3 className="account-card__name">{name}</h3>
          {tag && <p className="account-card__meta">{tag}</p>}
          {user?.email && <p className="account-card__meta">{user.email}</p>}
        </div>
        {openEditor && (
          <Button
            variant="ghost"
            icon="edit"
            disabled={opening}
            onClick={() => {
              setOpening(true);
              void openEditor().finally(() => setOpening(false));
            }}
          >
            {opening ? 'Открываем…' : 'Изменить'}
          </Button>
        )}
      </div>
    </Card>
  );
}

function DangerZone() {
  const [deleting, setDeleting] = useState(false);
  const remove = async () => {
    const ok = await askConfirm({
      title: 'Удалить аккаунт?',
      text: 'Это действие нельзя отменить. Профиль и все связанные данные будут удалены с сервера.',
      confirmLabel: 'Удалить навсегда',
      destructive: true,
    });
    if (!ok) return;
    setDeleting(true);
    const failure = await deleteAccount();
    if (failure === null) return;
    setDeleting(false);
    await askConfirm({
      title: 'Не удалось удалить аккаунт',
      text: failure,
      confirmLabel: 'Понятно',
      cancelLabel: null,
    });
  };
  return (
    <Card title="Опасная зона" tone="danger">
      <div className="settings-row">
        <div className="settings-row__text">
          <p className="settings-row__label">Удалить аккаунт</p>
          <p className="settings-row__hint">Профиль, комнаты и сообщения будут удалены безвозвратно.</p>
        </div>
        {deleting ? (
          <Spinner />
        ) : (
          <Button variant="ghost" danger onClick={() => void remove()}>
            Удалить аккаунт
          </Button>
        )}
      </div>
    </Card>
  );
}

function SignOut() {
  const signOut = async () => {
    const ok = await askConfirm({
      title: 'Выйти из аккаунта?',
      confirmLabel: 'Выйти',
      destructive: true,
    });
    if (ok) await SessionStore.getState().logout();
  };
  return (
    <Card title="Выход">
      <div className="settings-row">
        <p className="settings-row__hint settings-row__text">
          На этом компьютере вы выйдете из аккаунта. Войти снова можно тем же email и паролем.
        </p>
        <Button variant="ghost" icon="leave" onClick={() => void signOut()}>
          Выйти из аккаунта
        </Button>
      </div>
    </Card>
  );
}

export function AccountPage() {
  return (
    <div className="settings-page">
      <AccountCard />
      {/* Cards of other features (the data card) stand between the account and the danger zone. */}
      <CardSlot place="account" />
      <DangerZone />
      <SignOut />
    </div>
  );
}
