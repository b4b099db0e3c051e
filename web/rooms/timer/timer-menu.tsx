// The host's timer under its tile: start everyone together now, plan a session at a time, or call
// off a planned one. Every time sent is on the service clock.
import { useEffect, useId, useMemo, useRef, useState } from 'react';
import { formatTime, useEscape } from '../../kit';
import { useShallow } from '../../kit/store';
import { roomChatView } from '../chat/chat-view';
import { serverClock } from '../clock';
import { RoomStore } from '../room-store';
import {
  cancellable,
  clockField,
  FIELD_AHEAD_MS,
  parseClockField,
  plannedStart,
  startNowTarget,
} from './session-time';
import './timer.css';

export function TimerMenu({ onClose }: { onClose(): void }) {
  const { messages, blocked, room } = RoomStore(
    useShallow((s) => ({ messages: s.messages, blocked: s.blocked, room: s.room })),
  );
  const countdown = useMemo(
    () => roomChatView({ messages, blocked, room }).countdownMs,
    [messages, blocked, room],
  );
  const [field, setField] = useState(() => clockField(Date.now() + FIELD_AHEAD_MS));
  const fieldId = useId();
  const menu = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEscape(() => close.current());
  useEffect(() => {
    // A press outside closes it, except on a tile: the timer tile toggles it itself.
    const onDown = (e: PointerEvent) => {
      const t = e.target instanceof Element ? e.target : null;
      if (!t || menu.current?.contains(t) || t.closest('.room-tiles__tile')) return;
      close.current();
    };
    document.addEventListener('pointerdown', onDown, true);
    return () => document.removeEventListener('pointerdown', onDown, true);
  }, []);

  const send = (target: number) => {
    onClose();
    void RoomStore.getState().sendCountdown(target);
  };
  const offset = serverClock.serverNow() - Date.now();
  const toCancel = cancellable(countdown, Date.now() + offset);

  return (
    <div className="timer-menu" role="dialog" aria-label="Таймер" ref={menu}>
      <button
        type="button"
        className="timer-menu__item"
        onClick={() => send(startNowTarget(serverClock.serverNow()))}
      >
        <span className="timer-menu__badge" aria-hidden="true">
          3·2·1
        </span>
        <span className="timer-menu__text">
          <span className="timer-menu__title">Отсчёт сейчас</span>
          <span className="timer-menu__hint">У всех пойдёт видео одновременно</span>
        </span>
      </button>
      <form
        className="timer-menu__plan"
        onSubmit={(e) => {
          e.preventDefault();
          const target = plannedStart(field, serverClock.serverNow(), Date.now());
          if (target !== null) send(target);
        }}
      >
        <label className="timer-menu__title" htmlFor={fieldId}>
          Назначить сеанс
        </label>
        <div className="timer-menu__row">
          <input
            id={fieldId}
            className="timer-menu__time"
            type="text"
            inputMode="numeric"
            maxLength={5}
            value={field}
            onChange={(e) => setField(e.target.value)}
          />
          <button type="submit" className="zeyo-btn zeyo-btn--gradient" disabled={!parseClockField(field)}>
            Назначить
          </button>
        </div>
      </form>
      {toCancel !== null && (
        <button type="button" className="timer-menu__item timer-menu__cancel" onClick={() => send(0)}>
          Отменить сеанс в {formatTime(toCancel - offset)}
        </button>
      )}
    </div>
  );
}
