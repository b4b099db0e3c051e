// «Добавить друзей»: people found by nick or tag, each with the action their relation allows.
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../../core/api';
import { EmptyState } from '../../kit/empty-state';
import { Icon } from '../../kit/icons';
import { Spinner } from '../../kit/spinner';
import { PersonRow } from '../people';
import { friendsApi } from './api';
import { FriendsStore } from './friends-store';
import { createPeopleSearch, type PeopleSearchState } from './people-search';
import { RelationButton } from './relation-button';
import './friends.css';

const IDLE: PeopleSearchState = { query: '', result: null, pending: false, error: null };

function Results({ state, onResult }: { state: PeopleSearchState; onResult: (t: string | null) => void }) {
  const busy = FriendsStore((s) => s.busy);
  if (!state.query) {
    return (
      <EmptyState
        picture="friends"
        title="Добавить друзей"
        text="Введи ник или тег — покажем реальные аккаунты."
      />
    );
  }
  if (state.error) {
    return (
      <p className="zeyo-error" role="alert">
        {errorText(state.error)}
      </p>
    );
  }
  if (!state.result) {
    return (
      <div className="friends__loading">
        <Spinner />
      </div>
    );
  }
  if (state.result.length === 0) {
    return <EmptyState picture="search" title="Ничего не найдено" text="Попробуй другой ник или тег." />;
  }
  return (
    <ul className="friends__list">
      {state.result.map((user) => (
        <PersonRow
          key={user.id}
          user={user}
          busy={busy === user.id}
          actions={<RelationButton user={user} busy={busy} onResult={onResult} />}
        />
      ))}
    </ul>
  );
}

export function AddFriendsPage() {
  const [text, setText] = useState('');
  const [state, setState] = useState<PeopleSearchState>(IDLE);
  const [actionError, setActionError] = useState<string | null>(null);
  const search = useRef<ReturnType<typeof createPeopleSearch>>(null);

  useEffect(() => {
    const s = createPeopleSearch((q) => friendsApi.searchUsers(q), setState);
    search.current = s;
    const friends = FriendsStore.getState();
    if (!friends.loaded && !friends.loading) void friends.load();
    return () => s.dispose();
  }, []);

  const type = (value: string) => {
    setText(value);
    search.current?.set(value);
  };

  return (
    <div className="friends add-friends">
      <label className="zeyo-field__box add-friends__search">
        <Icon name="search" size={18} />
        <input
          className="zeyo-field__input"
          type="search"
          autoFocus
          aria-label="Поиск людей"
          placeholder="Поиск по никнейму или тегу"
          value={text}
          onChange={(e) => type(e.target.value)}
        />
      </label>
      {actionError && (
        <p className="zeyo-error" role="alert">
          {actionError}
        </p>
      )}
      <Results state={state} onResult={setActionError} />
    </div>
  );
}
