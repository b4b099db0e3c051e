// The host's box at the top of the participants panel: closing the door, and the room's description.
import { useState } from 'react';
import { Button, Icon, Switch } from '../../kit';
import { RoomStore } from '../room-store';
import type { Room } from '../types';

export const DESCRIPTION_MAX = 280;

function DescriptionEditor({
  initial,
  onDone,
  onError,
}: {
  initial: string;
  onDone: () => void;
  onError: (t: string) => void;
}) {
  const [text, setText] = useState(initial);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    const failed = await RoomStore.getState().setDescription(text.trim());
    setBusy(false);
    if (failed) onError(failed);
    else onDone();
  };
  return (
    <div className="people__editor">
      <textarea
        className="people__textarea"
        aria-label="Описание комнаты"
        placeholder="О чём комната"
        maxLength={DESCRIPTION_MAX}
        value={text}
        autoFocus
        onChange={(e) => setText(e.target.value.slice(0, DESCRIPTION_MAX))}
      />
      <div className="people__editor-actions">
        <Button variant="ghost" onClick={onDone}>
          Отмена
        </Button>
        <Button disabled={busy} onClick={() => void save()}>
          Сохранить
        </Button>
      </div>
    </div>
  );
}

export function HostBox({ room, onError }: { room: Room; onError: (t: string) => void }) {
  const [editing, setEditing] = useState(false);
  const description = room.description?.trim() ?? '';
  return (
    <div className="people__host-box">
      <div className="people__lock">
        <Icon name="lock" size={18} />
        <span className="people__who">
          <span className="people__name">Закрыть вход</span>
          <span className="people__line">
            {room.is_locked ? 'Новые участники не войдут' : 'Войти может любой с кодом'}
          </span>
        </span>
        <Switch
          checked={room.is_locked}
          label="Закрыть вход в комнату"
          onChange={(on) =>
            void RoomStore.getState()
              .setLocked(on)
              .then((failed) => failed && onError(failed))
          }
        />
      </div>
      {editing ? (
        <DescriptionEditor initial={description} onDone={() => setEditing(false)} onError={onError} />
      ) : (
        <button type="button" className="people__link" onClick={() => setEditing(true)}>
          <Icon name="edit" size={16} /> {description ? 'Изменить описание' : 'Добавить описание'}
        </button>
      )}
    </div>
  );
}
