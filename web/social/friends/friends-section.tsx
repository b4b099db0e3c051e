// The «Друзья» section: who is watching now, the filter and the way to find people, the friends and
// requests tabs with their lists.
import { useEffect, useState } from 'react';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { Button } from '../../kit/button';
import { EmptyState } from '../../kit/empty-state';
import { Icon } from '../../kit/icons';
import { Spinner } from '../../kit/spinner';
import { useShallow } from '../../kit/store';
import { FriendRow, IncomingRow, OutgoingRow, type Report } from './friend-rows';
import { FriendsStore } from './friends-store';
import { NowWatchingCard } from './now-watching-card';
import { NowWatchingFeed } from './now-watching-feed';
import type { Friendship } from './types';
import './friends.css';

type Tab = 'all' | 'requests';

const findPeople = () => NavigationStore.getState().push({ kind: 'addFriends' });

/** Records whose person's name or tag contains the filter text, case aside. */
export function filterFriends(list: readonly Friendship[], filter: string): Friendship[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return [...list];
  return list.filter(
    (f) => !!f.user.name?.toLowerCase().includes(needle) || !!f.user.username?.toLowerCase().includes(needle),
  );
}

function Tabs({
  tab,
  onTab,
  friends,
  incoming,
}: {
  tab: Tab;
  onTab: (t: Tab) => void;
  friends: number;
  incoming: number;
}) {
  return (
    <div className="friends__tabs" role="tablist" aria-label="Друзья">
      <button
        type="button"
        role="tab"
        aria-selected={tab === 'all'}
        className="friends__tab"
        onClick={() => onTab('all')}
      >
        {friends > 0 ? `Все · ${friends}` : 'Все'}
      </button>
      <button
        type="button"
        role="tab"
        aria-selected={tab === 'requests'}
        className="friends__tab"
        onClick={() => onTab('requests')}
      >
        Запросы{incoming > 0 && ' '}
        {incoming > 0 && <span className="friends__badge">{incoming}</span>}
      </button>
    </div>
  );
}

function AllTab({ filter, report }: { filter: string; report: Report }) {
  const { friends, busy } = FriendsStore(useShallow((s) => ({ friends: s.friends, busy: s.busy })));
  if (friends.length === 0) {
    return (
      <EmptyState
        picture="friends"
        title="Друзей пока нет"
        text="Найди человека, с которым хочешь смотреть вместе, и отправь ему заявку."
        action={
          <Button icon="personAdd" onClick={findPeople}>
            Найти людей
          </Button>
        }
      />
    );
  }
  const shown = filterFriends(friends, filter);
  if (shown.length === 0)
    return <EmptyState picture="search" title="Никого не нашлось" text="Попробуй другое имя или ник." />;
  return (
    <ul className="friends__list">
      {shown.map((f) => (
        <FriendRow key={f.friendship_id} record={f} busy={busy} report={report} />
      ))}
    </ul>
  );
}

function RequestsTab({ filter, report }: { filter: string; report: Report }) {
  const { incoming, outgoing, busy } = FriendsStore(
    useShallow((s) => ({ incoming: s.incoming, outgoing: s.outgoing, busy: s.busy })),
  );
  const inShown = filterFriends(incoming, filter);
  const outShown = filterFriends(outgoing, filter);
  return (
    <>
      <h3 className="friends__group">Входящие</h3>
      {inShown.length === 0 ? (
        <p className="friends__none">Новых заявок пока нет.</p>
      ) : (
        <ul className="friends__list">
          {inShown.map((f) => (
            <IncomingRow key={f.friendship_id} record={f} busy={busy} report={report} />
          ))}
        </ul>
      )}
      <h3 className="friends__group">Исходящие</h3>
      {outShown.length === 0 ? (
        <p className="friends__none">Ты ещё никому не отправлял заявки.</p>
      ) : (
        <ul className="friends__list">
          {outShown.map((f) => (
            <OutgoingRow key={f.friendship_id} record={f} busy={busy} report={report} />
          ))}
        </ul>
      )}
    </>
  );
}

function Lists({ tab, filter, report }: { tab: Tab; filter: string; report: Report }) {
  const { loaded, loading, error, load } = FriendsStore(
    useShallow((s) => ({ loaded: s.loaded, loading: s.loading, error: s.error, load: s.load })),
  );
  if (!loaded && error && !loading) {
    return (
      <EmptyState
        picture="offline"
        title="Не удалось загрузить друзей"
        text={error}
        action={
          <Button icon="refresh" onClick={() => void load()}>
            Повторить
          </Button>
        }
      />
    );
  }
  if (!loaded) {
    return (
      <div className="friends__loading">
        <Spinner />
      </div>
    );
  }
  return tab === 'all' ? (
    <AllTab filter={filter} report={report} />
  ) : (
    <RequestsTab filter={filter} report={report} />
  );
}

export function FriendsSection() {
  const [tab, setTab] = useState<Tab>(() => (FriendsStore.getState().wantRequests ? 'requests' : 'all'));
  const [filter, setFilter] = useState('');
  const [actionError, setActionError] = useState<string | null>(null);
  const { friends, incoming } = FriendsStore(
    useShallow((s) => ({ friends: s.friends.length, incoming: s.incoming.length })),
  );

  useEffect(() => {
    const friendsStore = FriendsStore.getState();
    friendsStore.setWantRequests(false);
    void friendsStore.load();
    const feed = NowWatchingFeed.getState();
    feed.start();
    return () => feed.stop();
  }, []);

  return (
    <div className="friends">
      <NowWatchingCard />
      <div className="friends__bar">
        <label className="zeyo-field__box friends__filter">
          <Icon name="search" size={18} />
          <input
            className="zeyo-field__input"
            type="search"
            aria-label="Поиск друзей"
            placeholder="Найти среди друзей"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
          />
        </label>
        <Button icon="personAdd" onClick={findPeople}>
          Найти людей
        </Button>
      </div>
      <Tabs tab={tab} onTab={setTab} friends={friends} incoming={incoming} />
      {actionError && (
        <p className="zeyo-error" role="alert">
          {actionError}
        </p>
      )}
      <Lists tab={tab} filter={filter} report={setActionError} />
    </div>
  );
}
