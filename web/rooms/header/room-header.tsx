// The head line of the room: its code, whether the channel is up, the lock, who is in it, the film it
// watches, and the ways to invite, go to cinema mode, report the room and leave.
import { useState } from 'react';
import { roomPort } from '../../core/frame/room-port';
import { SessionStore } from '../../core/session/session-store';
import { askConfirm, Avatar, Icon, pluralRu, useShallow } from '../../kit';
import { useCopy } from '../../kit/copy';
import { RoomStore } from '../room-store';
import { RoomScreenStore } from '../screen-store';
import type { Participant } from '../people/records';
import { FilmChip } from './film-chip';
import { ReportMenu } from './report-menu';
import './room-header.css';

const CODE_COPIED_MS = 1500;

export const nameOf = (p: Pick<Participant, 'display_name'>): string => p.display_name.trim() || 'Участник';

async function leaveRoom(): Promise<void> {
  const sure = await askConfirm({
    title: 'Выйти из комнаты?',
    text: 'Просмотр в комнате продолжится без вас. Вернуться можно по коду.',
    confirmLabel: 'Выйти',
    cancelLabel: 'Остаться',
    destructive: true,
  });
  if (sure) roomPort().leaveFlow();
}

function PeopleButton({ participants }: { participants: Participant[] }) {
  const n = Math.max(participants.length, 1);
  return (
    <button
      type="button"
      className="room-header__people"
      title={participants.map(nameOf).join(', ')}
      onClick={() => RoomScreenStore.getState().openPeople('people')}
    >
      <span className="room-header__faces" aria-hidden="true">
        {participants.slice(0, 4).map((p) => (
          <Avatar key={p.user_id} name={nameOf(p)} url={p.avatar_url} size={24} />
        ))}
      </span>
      {n} {pluralRu(n, 'человек', 'человека', 'человек')}
    </button>
  );
}

export function RoomHeader() {
  const { room, status, participants } = RoomStore(
    useShallow((s) => ({ room: s.room, status: s.status, participants: s.participants })),
  );
  const me = SessionStore((s) => s.user?.id);
  const [copied, copy] = useCopy(CODE_COPIED_MS);
  const [notice, setNotice] = useState<string | null>(null);
  if (!room) return null;
  const isHost = room.owner_id === me;
  const live = status === 'connected';
  const description = room.description?.trim();

  return (
    <div className="room-header-block">
      <header className="room-header">
        <div className="room-header__lead">
          <button
            type="button"
            className="room-header__code"
            title="Скопировать код комнаты"
            onClick={() => copy(room.room_code)}
          >
            <span>#{room.room_code}</span>
            {copied && <Icon name="check" size={16} />}
          </button>
          <span
            className={`room-header__dot${live ? ' room-header__dot--live' : ''}`}
            role="status"
            aria-label={live ? 'На связи с комнатой' : 'Подключаемся…'}
            title={live ? 'На связи с комнатой' : 'Подключаемся…'}
          />
          {room.is_locked && (
            <span className="room-header__chip" title="Комната закрыта — новые участники не войдут">
              <Icon name="lock" size={14} /> Закрыта
            </span>
          )}
          <PeopleButton participants={participants} />
          <FilmChip isHost={isHost} />
        </div>
        <div className="room-header__actions">
          <button
            type="button"
            className="zeyo-btn zeyo-btn--ghost room-header__action"
            title="Позвать друзей"
            onClick={() => RoomScreenStore.getState().openPeople('invite')}
          >
            <Icon name="personAdd" size={18} /> Позвать
          </button>
          <button
            type="button"
            className="zeyo-btn zeyo-btn--ghost room-header__action"
            title="Кинорежим — F"
            onClick={() => RoomScreenStore.getState().setCinema(true)}
          >
            <Icon name="expand" size={18} /> Кинорежим
          </button>
          {!isHost && <ReportMenu roomId={room.room_id} onDone={setNotice} />}
          <button
            type="button"
            className="zeyo-btn zeyo-btn--ghost room-header__action"
            title="Выйти из комнаты"
            onClick={() => void leaveRoom()}
          >
            <Icon name="leave" size={18} /> Выйти
          </button>
        </div>
      </header>
      {notice && (
        <p className="room-header__notice" role="status" onClick={() => setNotice(null)}>
          {notice}
        </p>
      )}
      {description && <p className="room-header__description">{description}</p>}
    </div>
  );
}
