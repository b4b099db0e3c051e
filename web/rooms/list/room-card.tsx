import { Button } from '../../kit/button';
import { Icon } from '../../kit/icons';
import { parseWebLink, roomSourceType, sourceLabel } from '../players/links';
import type { Room } from '../types';
import { roomTitle, viewersText } from './list-rules';

// Pictures come from whoever set the room's video: only web addresses reach an <img>.
const safePicture = (link: string | null | undefined): string | null =>
  link && parseWebLink(link) ? link.trim() : null;

export function RoomCard({ room, busy, onJoin }: { room: Room; busy: boolean; onJoin: () => void }) {
  const label = sourceLabel(roomSourceType(room));
  const picture = safePicture(room.current_media?.thumbnail_url);
  const title = roomTitle(room);
  return (
    <article className="room-card" aria-label={title}>
      <div className="room-card__cover">
        {picture ? (
          <img className="room-card__picture" src={picture} alt="" loading="lazy" />
        ) : (
          <Icon name="play" size={34} />
        )}
        <span className="room-card__source">{label}</span>
      </div>
      <div className="room-card__body">
        <h3 className="room-card__title">
          <span className="room-card__name">{title}</span>
          {room.is_locked && (
            <span className="room-card__lock" title="Вход закрыт">
              <Icon name="lock" size={16} />
            </span>
          )}
        </h3>
        <p className="room-card__video">{room.current_media?.title?.trim() || label}</p>
        <div className="room-card__foot">
          <span className="room-card__viewers">
            <span className="room-card__live" aria-hidden="true" />
            {viewersText(room.participants_count)}
          </span>
          <Button disabled={busy} onClick={onJoin}>
            Войти
          </Button>
        </div>
      </div>
    </article>
  );
}
