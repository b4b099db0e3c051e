// The room's shared notes: anyone writes one, optionally at the moment of the video, and a click on
// its time takes the room there. The notes themselves are folded from the chat with everything else.
import { useEffect, useMemo, useRef, useState } from 'react';
import { SessionStore } from '../../core/session/session-store';
import { Avatar, Button, Checkbox, IconButton, useEscape } from '../../kit';
import { useShallow } from '../../kit/store';
import { roomChatView, type Note } from '../chat/chat-view';
import { momentLabel } from '../chat/panel-logic';
import { expectedPosition } from '../derived';
import { RoomStore } from '../room-store';
import { RoomScreenStore } from '../screen-store';
import './notes.css';

export const NOTE_MAX = 500;

/** Where the room's video is now, or null without a playback state. */
const positionNow = (): number | null => {
  const p = RoomStore.getState().playback;
  return p ? expectedPosition(p) : null;
};

function NoteRow({ note, canDelete }: { note: Note; canDelete: boolean }) {
  const name = note.authorName.trim() || 'Участник';
  return (
    <li className="note">
      <Avatar name={name} url={note.avatarUrl} size={28} />
      <div className="note__body">
        <div className="note__head">
          <span className="note__author">{name}</span>
          {note.seconds !== null && (
            <button
              type="button"
              className="note__time"
              title="Перемотать сюда"
              aria-label={`Перемотать сюда, ${momentLabel(note.seconds)}`}
              onClick={() => void RoomStore.getState().seekTo(note.seconds!)}
            >
              {momentLabel(note.seconds)}
            </button>
          )}
          {canDelete && (
            <IconButton
              icon="trash"
              size={16}
              label="Удалить заметку"
              className="note__delete"
              onClick={() => void RoomStore.getState().deleteNote(note.id)}
            />
          )}
        </div>
        <p className="note__text">{note.text}</p>
      </div>
    </li>
  );
}

export function NotesPanel() {
  const { messages, blocked, room, playback } = RoomStore(
    useShallow((s) => ({ messages: s.messages, blocked: s.blocked, room: s.room, playback: s.playback })),
  );
  const me = SessionStore((s) => s.user?.id ?? null);
  const notes = useMemo(() => roomChatView({ messages, blocked, room }).notes, [messages, blocked, room]);
  const [text, setText] = useState('');
  const [attach, setAttach] = useState(true);
  const [adding, setAdding] = useState(false);
  const [, tick] = useState(0);
  const box = useRef<HTMLTextAreaElement>(null);
  const close = () => RoomScreenStore.getState().closePanel();

  useEscape(close);
  useEffect(() => {
    box.current?.focus({ preventScroll: true });
  }, []);

  // The time beside the check box follows the video.
  const hasPosition = playback !== null;
  useEffect(() => {
    if (!hasPosition) return;
    const t = setInterval(() => tick((n) => n + 1), 1000);
    return () => clearInterval(t);
  }, [hasPosition]);
  const position = hasPosition ? positionNow() : null;

  async function add() {
    const t = text.trim();
    if (!t || adding) return;
    setAdding(true);
    const at = attach ? positionNow() : null;
    const ok = await RoomStore.getState().addNote(t, at);
    setAdding(false);
    // Only what was sent goes; anything typed meanwhile stays.
    if (ok) setText((now) => (now.trim() === t ? '' : now));
  }

  const isHost = !!me && room?.owner_id === me;
  return (
    <section className="room-panel notes" aria-label="Заметки">
      <div className="room-panel__head">
        <h2 className="room-panel__title">Заметки</h2>
        <IconButton icon="close" label="Закрыть — Esc" onClick={close} />
      </div>
      <div className="notes__form">
        <textarea
          ref={box}
          className="notes__box"
          rows={2}
          maxLength={NOTE_MAX}
          value={text}
          aria-label="Текст заметки"
          placeholder="Например: «здесь лучшая сцена»"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void add();
            }
          }}
        />
        <div className="notes__row">
          {position !== null ? (
            <Checkbox checked={attach} onChange={setAttach}>
              Прикрепить время {momentLabel(position)}
            </Checkbox>
          ) : (
            <span />
          )}
          <Button disabled={!text.trim() || adding} onClick={() => void add()}>
            Добавить
          </Button>
        </div>
      </div>
      {notes.length === 0 ? (
        <p className="notes__empty">Заметок пока нет. Отметьте сцену — её увидят все в комнате.</p>
      ) : (
        <ul className="notes__list">
          {notes.map((n) => (
            <NoteRow key={n.id} note={n} canDelete={isHost || (!!me && n.authorId === me)} />
          ))}
        </ul>
      )}
    </section>
  );
}
