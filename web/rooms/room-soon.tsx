// Until the room screen is built: says so, and shows what the room state really holds.
import { EmptyState } from '../kit/empty-state';
import { pluralRu } from '../kit/format';
import { useShallow } from '../kit/store';
import { RoomStore } from './room-store';
import './room-soon.css';

const STATUS: Record<string, string> = {
  connected: 'Связь с комнатой есть',
  connecting: 'Подключаемся к комнате…',
  disconnected: 'Нет связи с комнатой, переподключаемся',
};

const clock = (ms: number) => {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};

export function RoomSoon() {
  const { status, participants, playback, error } = RoomStore(
    useShallow((s) => ({
      status: s.status,
      participants: s.participants,
      playback: s.playback,
      error: s.error,
    })),
  );
  const n = participants.length;
  return (
    <div className="room-soon">
      {error && (
        <p className="zeyo-error" role="alert">
          {error}
        </p>
      )}
      <EmptyState
        picture="rooms"
        title="Скоро здесь будет экран комнаты"
        text={
          <span className="room-soon__facts">
            <span role="status">{STATUS[status]}</span>
            <span>
              {n} {pluralRu(n, 'участник', 'участника', 'участников')}:{' '}
              {participants.map((p) => p.display_name).join(', ')}
            </span>
            {playback && (
              <span>
                {playback.is_playing ? 'Видео идёт' : 'Видео на паузе'} с {clock(playback.anchor_position_ms)}
              </span>
            )}
          </span>
        }
      />
    </div>
  );
}
