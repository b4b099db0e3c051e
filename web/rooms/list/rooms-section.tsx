// The "Комнаты" section: the open rooms of friends with chips and a search, entering by code, and the
// way to the create page.
import { useEffect, useState, type FormEvent } from 'react';
import { roomPort } from '../../core/frame/room-port';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { Button } from '../../kit/button';
import { EmptyState } from '../../kit/empty-state';
import { Icon } from '../../kit/icons';
import { Spinner } from '../../kit/spinner';
import { useShallow } from '../../kit/store';
import { Chips } from './chips';
import { CODE_MAX, ROOM_FILTERS, cleanCode, codeToJoin, shownRooms, type RoomFilter } from './list-rules';
import { RoomListStore } from './list-store';
import { RoomCard } from './room-card';
import './rooms-list.css';

const openCreatePage = () => NavigationStore.getState().push({ kind: 'createRoom' });

/** Joins through the room port. Busy while any join runs, also one an invitation started. */
function useJoin(): [busy: boolean, join: (code: string) => void] {
  const busy = roomPort().use((s) => s.joining);
  const join = (code: string) => {
    if (roomPort().current().joining || !code) return;
    // The last failure spoke of another attempt; this one reports its own.
    if (roomPort().current().error) roomPort().setError(null);
    void roomPort().join(code);
  };
  return [busy, join];
}

function CodeForm({ busy, onJoin }: { busy: boolean; onJoin: (code: string) => void }) {
  const [code, setCode] = useState('');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onJoin(codeToJoin(code));
  };
  const type = (text: string) => {
    setCode(cleanCode(text));
    // A failed join is about the code typed before; a new code starts afresh.
    if (roomPort().current().error) roomPort().setError(null);
  };
  return (
    <form className="rooms-list__code" onSubmit={submit}>
      <div className="zeyo-field__box rooms-list__code-box">
        <span className="zeyo-field__prefix" aria-hidden="true">
          #
        </span>
        <input
          className="zeyo-field__input"
          aria-label="Код комнаты"
          placeholder="Войти по коду"
          maxLength={CODE_MAX}
          autoComplete="off"
          spellCheck={false}
          value={code}
          onChange={(e) => type(e.target.value)}
        />
      </div>
      <Button type="submit" disabled={busy || !codeToJoin(code)}>
        {busy ? 'Входим...' : 'Войти'}
      </Button>
    </form>
  );
}

function RoomsBody({
  filter,
  search,
  busy,
  onJoin,
}: {
  filter: RoomFilter;
  search: string;
  busy: boolean;
  onJoin: (code: string) => void;
}) {
  const { rooms, loading, error, load } = RoomListStore(
    useShallow((s) => ({ rooms: s.rooms, loading: s.loading, error: s.error, load: s.load })),
  );
  if (rooms.length === 0 && loading) {
    return (
      <div className="rooms-list__loading">
        <Spinner />
      </div>
    );
  }
  if (rooms.length === 0 && error) {
    return (
      <EmptyState
        picture="offline"
        title="Не удалось загрузить комнаты"
        text={error}
        action={<Button onClick={() => void load()}>Повторить</Button>}
      />
    );
  }
  const shown = shownRooms(rooms, filter, search);
  if (shown.length > 0) {
    return (
      <div className="rooms-list__grid">
        {shown.map((room) => (
          <RoomCard key={room.room_code} room={room} busy={busy} onJoin={() => onJoin(room.room_code)} />
        ))}
      </div>
    );
  }
  if (search.trim() || filter !== 'all') {
    return (
      <EmptyState picture="search" title="Ничего не найдено" text="Попробуйте другой запрос или фильтр." />
    );
  }
  return (
    <EmptyState
      picture="rooms"
      title="Комнат друзей пока нет"
      text="Здесь появятся открытые комнаты друзей. Создайте свою или войдите по коду приглашения."
      action={
        <Button icon="plus" onClick={openCreatePage}>
          Создать комнату
        </Button>
      }
    />
  );
}

export function RoomsSection() {
  const [filter, setFilter] = useState<RoomFilter>('all');
  const [search, setSearch] = useState('');
  const [busy, join] = useJoin();
  const error = roomPort().use((s) => s.error);
  const load = RoomListStore((s) => s.load);
  const refreshing = RoomListStore((s) => s.loading);
  useEffect(() => void load(), [load]);
  return (
    <div className="rooms-list">
      <div className="rooms-list__bar">
        <label className="zeyo-field__box rooms-list__search">
          <Icon name="search" size={18} />
          <input
            className="zeyo-field__input"
            type="search"
            aria-label="Поиск комнат"
            placeholder="Поиск по названию или коду"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </label>
        <Button variant="ghost" icon="refresh" disabled={refreshing} onClick={() => void load()}>
          Обновить
        </Button>
        <Button icon="plus" onClick={openCreatePage}>
          Создать комнату
        </Button>
      </div>
      <div className="rooms-list__row">
        <Chips label="Источник" options={ROOM_FILTERS} value={filter} onChange={setFilter} />
        <CodeForm busy={busy} onJoin={join} />
      </div>
      {error && (
        <p className="zeyo-error" role="alert">
          {error}
        </p>
      )}
      <RoomsBody filter={filter} search={search} busy={busy} onJoin={join} />
    </div>
  );
}
