// A message's context menu: reactions, reply, copy, and for others' messages report and block.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { askConfirm, useEscape } from '../../kit';
import { RoomStore } from '../room-store';
import type { ChatRow } from './chat-view';
import { MESSAGE_REACTION_EMOJI } from '../reactions/emoji';
import { authorName } from './message-row';
import { REPORT_FAILED, REPORT_SENT } from '../header/report-menu';

export interface MenuAt {
  x: number;
  y: number;
  row: Extract<ChatRow, { kind: 'message' }>;
}

async function report(messageId: string) {
  const ok = await RoomStore.getState().report(messageId);
  await askConfirm({
    title: 'Жалоба',
    text: ok ? REPORT_SENT : REPORT_FAILED,
    confirmLabel: 'Ок',
    cancelLabel: null,
  });
}

async function block(userId: string, name: string | null) {
  const sure = await askConfirm({
    title: `Заблокировать ${name ?? 'участника'}?`,
    text:
      'Сообщения этого человека в чатах комнат скроются, а посты, комментарии и переписка — везде. ' +
      'Разблокировать можно в Настройках → Конфиденциальность.',
    confirmLabel: 'Заблокировать',
    destructive: true,
  });
  if (!sure) return;
  if (!(await RoomStore.getState().block(userId))) {
    await askConfirm({
      title: 'Не удалось заблокировать. Попробуйте ещё раз.',
      confirmLabel: 'Ок',
      cancelLabel: null,
    });
  }
}

interface Props {
  at: MenuAt;
  me: string | null;
  onReply(): void;
  onClose(): void;
}

export function MessageMenu({ at, me, onReply, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const m = at.row.message;
  const other = m.user_id !== null && m.user_id !== me;

  useEscape(onClose);
  useEffect(() => {
    const away = (e: PointerEvent) => {
      if (!box.current?.contains(e.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', away, true);
    box.current?.querySelector<HTMLElement>('[role=menuitem]')?.focus();
    return () => document.removeEventListener('pointerdown', away, true);
  }, [onClose]);

  const act = (fn: () => void) => () => {
    onClose();
    fn();
  };
  // Kept inside the window whatever the click.
  const left = Math.max(8, Math.min(at.x, window.innerWidth - 236));
  const top = Math.max(8, Math.min(at.y, window.innerHeight - 240));

  return createPortal(
    <div className="msg-menu" role="menu" aria-label="Действия с сообщением" ref={box} style={{ left, top }}>
      <div className="msg-menu__emoji">
        {MESSAGE_REACTION_EMOJI.map((e) => (
          <button
            key={e}
            type="button"
            role="menuitem"
            aria-label={`Реакция ${e}`}
            onClick={act(() => void RoomStore.getState().react(m.id, e))}
          >
            {e}
          </button>
        ))}
      </div>
      <button type="button" role="menuitem" className="msg-menu__item" onClick={act(onReply)}>
        Ответить
      </button>
      <button
        type="button"
        role="menuitem"
        className="msg-menu__item"
        onClick={act(() => void navigator.clipboard?.writeText(at.row.payload.text).catch(() => {}))}
      >
        Скопировать текст
      </button>
      {other && (
        <>
          <button
            type="button"
            role="menuitem"
            className="msg-menu__item"
            onClick={act(() => void report(m.id))}
          >
            Пожаловаться
          </button>
          <button
            type="button"
            role="menuitem"
            className="msg-menu__item msg-menu__item--danger"
            onClick={act(() => void block(m.user_id!, m.display_name?.trim() ? authorName(m) : null))}
          >
            Заблокировать
          </button>
        </>
      )}
    </div>,
    document.body,
  );
}
