// The head line of the room. For now it says what the room state holds: the link to the room and
// who is in it.
import { pluralRu } from '../../kit/format';
import { useShallow } from '../../kit/store';
import { RoomStore } from '../room-store';

const STATUS: Record<string, string> = {
  connected: 'Связь с комнатой есть',
  connecting: 'Подключаемся к комнате…',
  disconnected: 'Нет связи с комнатой, переподключаемся',
};

export function RoomHeader() {
  const { status, participants } = RoomStore(
    useShallow((s) => ({ status: s.status, participants: s.participants })),
  );
  const n = participants.length;
  return (
    <header className="room-header">
      <span role="status">{STATUS[status]}</span>
      <span>
        {n} {pluralRu(n, 'участник', 'участника', 'участников')}:{' '}
        {participants.map((p) => p.display_name).join(', ')}
      </span>
    </header>
  );
}
