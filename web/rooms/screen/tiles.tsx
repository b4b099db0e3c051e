// The row of square tiles under the player: notes, the host's timer, "Что посмотрим?" and cinema mode.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { SessionStore } from '../../core/session/session-store';
import { Icon, type IconName } from '../../kit';
import { useShallow } from '../../kit/store';
import { RoomStore } from '../room-store';
import { TimerMenu } from '../timer/timer-menu';
import { RoomScreenStore } from '../screen-store';

interface TileProps {
  icon: IconName;
  title: string;
  tooltip?: string;
  on?: boolean;
  /** Appeared after the row was first shown. */
  entering: boolean;
  keyCap?: string;
  onClick(): void;
  children?: ReactNode;
}

function Tile({ icon, title, tooltip, on, entering, keyCap, onClick, children }: TileProps) {
  // Only a tile that came later animates; the ones the row opened with stand still.
  const [enter] = useState(entering);
  const cls = ['room-tiles__tile'];
  if (on) cls.push('room-tiles__tile--on');
  if (enter) cls.push('room-tiles__tile--enter');
  return (
    <div className="room-tiles__slot">
      <button
        type="button"
        className={cls.join(' ')}
        title={tooltip ?? title}
        aria-label={title}
        aria-pressed={on}
        onClick={onClick}
      >
        <Icon name={icon} size={22} />
        {keyCap && (
          <kbd className="room-tiles__key" aria-hidden="true">
            {keyCap}
          </kbd>
        )}
      </button>
      {children}
    </div>
  );
}

export function RoomTiles() {
  const { panel, timerMenu } = RoomScreenStore(
    useShallow((s) => ({ panel: s.panel, timerMenu: s.timerMenu })),
  );
  const me = SessionStore((s) => s.user?.id ?? null);
  const isHost = RoomStore((s) => !!me && s.room?.owner_id === me);
  const shown = useRef(false);
  useEffect(() => {
    shown.current = true;
  }, []);

  // The timer is the host's: the menu closes when the user stops being the host.
  useEffect(() => {
    if (!isHost && RoomScreenStore.getState().timerMenu) RoomScreenStore.getState().setTimerMenu(false);
  }, [isHost]);

  const screen = RoomScreenStore.getState();
  return (
    <div className="room-tiles" role="toolbar" aria-label="Инструменты комнаты">
      <Tile
        icon="note"
        title="Заметки"
        on={panel?.kind === 'notes'}
        entering={shown.current}
        onClick={() => screen.togglePanel('notes')}
      />
      {isHost && (
        <Tile
          icon="timer"
          title="Таймер"
          on={timerMenu}
          entering={shown.current}
          onClick={() => screen.setTimerMenu(!RoomScreenStore.getState().timerMenu)}
        >
          {timerMenu && <TimerMenu onClose={() => RoomScreenStore.getState().setTimerMenu(false)} />}
        </Tile>
      )}
      <Tile
        icon="cards"
        title="Что посмотрим?"
        on={panel?.kind === 'discover'}
        entering={shown.current}
        onClick={() => screen.togglePanel('discover')}
      />
      <Tile
        icon="expand"
        title="Во весь экран"
        tooltip="Во весь экран — F"
        keyCap="F"
        entering={shown.current}
        onClick={() => screen.setCinema(true)}
      />
    </div>
  );
}
