// "Сейчас смотрят": friends who sit in a room right now, each with what plays, who else is there and
// a way in when the room lets the user in.
import { roomPort } from '../../core/frame/room-port';
import { Avatar } from '../../kit/avatar';
import { Button } from '../../kit/button';
import { displayName } from '../../kit/format';
import { openProfile } from '../people';
import { cardPeople } from './now-watching';
import { NowWatchingFeed } from './now-watching-feed';
import type { NowWatchingEntry } from './types';

function NowWatchingItem({ entry, joining }: { entry: NowWatchingEntry; joining: boolean }) {
  const { user, now_watching: nw } = entry;
  const name = displayName(user);
  const { listed, shown, more } = cardPeople(entry);
  const label = `Профиль ${name}`;
  return (
    <li className="now-watching__card">
      <button
        type="button"
        className="now-watching__who"
        aria-label={label}
        title={label}
        onClick={() => openProfile(user)}
      >
        <Avatar name={name} url={user.avatar_url} size={44} />
        <span className="now-watching__name">{name}</span>
      </button>
      <p className="now-watching__title">{nw.media_title || 'Выбирает, что смотреть'}</p>
      <div className="now-watching__room">
        {listed.length > 0 ? (
          <span className="now-watching__people" title={listed.map((c) => displayName(c)).join(', ')}>
            {shown.map((c) => (
              <Avatar key={c.user_id} name={displayName(c)} url={c.avatar_url} size={24} />
            ))}
            {more > 0 && <span className="now-watching__more">+{more}</span>}
          </span>
        ) : (
          <span className="now-watching__room-name">{nw.room_name}</span>
        )}
      </div>
      {nw.is_joinable ? (
        <Button disabled={joining} onClick={() => void roomPort().join(nw.room_code)}>
          Присоединиться
        </Button>
      ) : (
        <span className="now-watching__closed">Закрытая комната</span>
      )}
    </li>
  );
}

export function NowWatchingCard() {
  const items = NowWatchingFeed((s) => s.items);
  const joining = roomPort().use((s) => s.joining);
  return (
    <section className="now-watching" aria-labelledby="now-watching-title">
      <h2 className="now-watching__heading" id="now-watching-title">
        Сейчас смотрят
      </h2>
      <p className="now-watching__subtitle">Друзья рядом, даже когда вы далеко</p>
      {items.length === 0 ? (
        <p className="now-watching__empty">
          Пока никто не смотрит. Когда друзья начнут просмотр, они появятся здесь.
        </p>
      ) : (
        <ul className="now-watching__list">
          {items.map((entry) => (
            <NowWatchingItem
              key={`${entry.user.id}:${entry.now_watching.room_code}`}
              entry={entry}
              joining={joining}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
