// The flag in the header: a menu of reasons, and the room reported for the one chosen.
import { useState } from 'react';
import { IconButton } from '../../kit';
import { ROOM_REPORT_REASONS as REPORT_REASONS, REPORT_SENT } from '../../social/people';
import { RoomApi } from '../api';

export { REPORT_REASONS, REPORT_SENT };
// The rooms address people formally, so their failure sentence differs from the social screens'.
export const REPORT_FAILED = 'Не удалось отправить жалобу. Попробуйте ещё раз.';

export function ReportMenu({
  roomId,
  onDone,
  report = RoomApi.reportRoom,
}: {
  roomId: string;
  onDone: (sentence: string) => void;
  report?: (roomId: string, reason: string) => Promise<void>;
}) {
  const [open, setOpen] = useState(false);
  const choose = (reason: string) => {
    setOpen(false);
    report(roomId, reason).then(
      () => onDone(REPORT_SENT),
      () => onDone(REPORT_FAILED),
    );
  };
  return (
    <div className="room-header__report" onMouseLeave={() => setOpen(false)}>
      <IconButton
        icon="flag"
        label="Пожаловаться на комнату"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      />
      {open && (
        <div className="room-header__menu" role="menu">
          {REPORT_REASONS.map((reason) => (
            <button key={reason} type="button" role="menuitem" onClick={() => choose(reason)}>
              {reason}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
