// The home card of watch moods: the user's own row, which opens the picker, and the live moods of
// friends with a way to watch together. A mood that runs out while the page is open goes within a minute.
import { useEffect, useState } from 'react';
import { SessionStore } from '../../core/session';
import { roomPort } from '../../core/frame/room-port';
import { Avatar } from '../../kit/avatar';
import { Button } from '../../kit/button';
import { displayName } from '../../kit/format';
import { Icon } from '../../kit/icons';
import { createPoller } from '../../kit/poller';
import type { Store } from '../../kit/store';
import { PersonRow, useNow } from '../people';
import { InviteButton, InviteError } from './invite-button';
import { MoodPicker } from './mood-picker';
import { isLive, MOOD_TICK_MS, untilText } from './mood-rules';
import { WatchMoodStore, type WatchMoodState } from './mood-store';
import type { FriendMood } from './types';
import './moods.css';

/** Friends shown before "Ещё {n}". */
export const FOLDED_COUNT = 3;

function OwnRow({ now, store, onOpen }: { now: number; store: Store<WatchMoodState>; onOpen: () => void }) {
  const user = SessionStore((s) => s.user);
  const mine = store((s) => s.mine);
  const live = isLive(mine, now) ? mine : null;
  const joining = roomPort().use((s) => s.joining);
  const name = displayName(user, 'Гость');
  const code = live?.room_code;
  return (
    <div className="mood-own-line">
      <button type="button" className="mood-own" onClick={onOpen}>
        <Avatar name={name} url={user?.avatar_url} size={44} />
        <span className="mood-own__text">
          <span className="mood-own__title">{live ? live.text : 'Что хочешь посмотреть?'}</span>
          <span className="mood-own__sub">
            {live ? `Друзья видят ${untilText(live)}` : 'Друзья увидят и смогут позвать'}
          </span>
        </span>
        <Icon name="edit" size={18} />
      </button>
      {/* A friend answered the mood with a room: the way in is right here. */}
      {code && (
        <Button
          variant="gradient"
          aria-label="Тебя позвали, войти в комнату"
          disabled={joining}
          onClick={() => void roomPort().join(code)}
        >
          Войти
        </Button>
      )}
    </div>
  );
}

function FriendRow({ entry, store }: { entry: FriendMood; store: Store<WatchMoodState> }) {
  const { user, mood } = entry;
  return (
    <PersonRow
      user={user}
      detail={
        <>
          <span className="mood-row__text">{mood.text}</span>
          <InviteError userId={user.id} store={store} />
        </>
      }
      actions={<InviteButton user={user} mood={mood} store={store} />}
    />
  );
}

export function MoodCard({ store = WatchMoodStore }: { store?: Store<WatchMoodState> }) {
  const now = useNow(MOOD_TICK_MS);
  const friends = store((s) => s.friends);
  const [open, setOpen] = useState(false);
  const [picking, setPicking] = useState(false);

  // Asked again every minute while seen, so an invitation or a friend's new mood shows without a reload.
  useEffect(() => {
    const poller = createPoller({
      run: () => store.getState().load(),
      intervalMs: MOOD_TICK_MS,
    });
    poller.start();
    return () => poller.stop();
  }, [store]);

  const live = friends.filter((f) => isLive(f.mood, now));
  const beyond = live.length - FOLDED_COUNT;
  const shown = open || beyond <= 0 ? live : live.slice(0, FOLDED_COUNT);
  return (
    <section className="mood-card">
      <OwnRow now={now} store={store} onOpen={() => setPicking(true)} />
      {shown.length > 0 && (
        <ul className="mood-card__list">
          {shown.map((f) => (
            <FriendRow key={f.user.id} entry={f} store={store} />
          ))}
        </ul>
      )}
      {beyond > 0 && (
        <button type="button" className="mood-card__more" onClick={() => setOpen(!open)}>
          {open ? 'Свернуть' : `Ещё ${beyond}`}
        </button>
      )}
      {picking && <MoodPicker store={store} onClose={() => setPicking(false)} />}
    </section>
  );
}

/** The card as the home section draws it. */
export const HomeMoodCard = () => <MoodCard />;
