// «Заблокированные»: the people the user blocked, each with a way back.
import { useEffect } from 'react';
import { Card } from '../../core/settings/card';
import { Button } from '../../kit/button';
import { Spinner } from '../../kit/spinner';
import { useShallow, type Store } from '../../kit/store';
import { PersonRow } from '../people';
import { BlockedStore, type BlockedState } from './blocked-store';

function List({ store }: { store: Store<BlockedState> }) {
  const { status, people, loadError, unblocking, unblockError } = store(
    useShallow((s) => ({
      status: s.status,
      people: s.people,
      loadError: s.loadError,
      unblocking: s.unblocking,
      unblockError: s.unblockError,
    })),
  );
  if (status === 'failed') {
    return (
      <div className="settings-row">
        <p className="settings-row__hint settings-row__text">{loadError}</p>
        <Button variant="ghost" icon="refresh" onClick={() => void store.getState().load()}>
          Повторить
        </Button>
      </div>
    );
  }
  if (status !== 'ready') {
    return (
      <div className="privacy-loading">
        <Spinner />
      </div>
    );
  }
  if (people.length === 0) {
    return (
      <p className="privacy-none">
        Никто не заблокирован. Заблокировать человека можно в меню его профиля, переписки или сообщения в чате
        комнаты.
      </p>
    );
  }
  return (
    <>
      {unblockError && (
        <p className="zeyo-error" role="alert">
          {unblockError}
        </p>
      )}
      <ul className="privacy-blocked">
        {people.map((p) => (
          <PersonRow
            key={p.id}
            user={p}
            busy={unblocking === p.id}
            actions={
              <Button
                variant="ghost"
                icon="unlock"
                disabled={unblocking !== null}
                onClick={() => void store.getState().unblock(p.id)}
              >
                Разблокировать
              </Button>
            }
          />
        ))}
      </ul>
    </>
  );
}

export function BlockedCard({ store = BlockedStore }: { store?: Store<BlockedState> }) {
  useEffect(() => {
    void store.getState().load();
  }, [store]);
  return (
    <Card title="Заблокированные">
      <p className="settings-row__hint privacy-blocked__text">
        Заблокированный человек не видит ваши посты и комментарии, не может написать вам и позвать в друзья —
        и вы его тоже не видите.
      </p>
      <List store={store} />
    </Card>
  );
}
