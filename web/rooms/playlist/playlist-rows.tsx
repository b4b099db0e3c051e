// The expanded playlist: every item in order, and for those who may change it, removing and dragging.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { Icon, IconButton } from '../../kit';
import { sourceLabel } from '../players/links';
import { RoomStore } from '../room-store';
import type { QueueItem } from './records';
import {
  drawnPlace,
  dropPlace,
  dropRequest,
  inLocalOrder,
  moved,
  orderAfterChange,
  rowShift,
  ROW_HEIGHT,
  type Drag,
} from './drag';
import { Thumb } from './thumb';

export const itemTitle = (i: QueueItem): string => i.media.title.trim() || sourceLabel(i.media.source_type);

function marker(list: QueueItem[], index: number): string {
  const current = list.findIndex((i) => i.is_current);
  if (index === current) return 'Сейчас';
  if (index === current + 1) return 'Следом';
  return String(index + 1);
}

export function PlaylistRows({
  items,
  manage,
  onError,
}: {
  items: QueueItem[];
  manage: boolean;
  onError: (text: string) => void;
}) {
  const { removeFromQueue, reorderQueue } = RoomStore.getState();
  const [order, setOrder] = useState<string[] | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const [dy, setDy] = useState(0);
  const dragging = useRef(false);
  dragging.current = drag !== null;

  // What the service says next replaces a dropped order, unless a drag is under way.
  useEffect(() => setOrder((o) => orderAfterChange(o, dragging.current)), [items]);

  const base = inLocalOrder(items, order);
  const ids = base.map((i) => i.id);
  const place = drag ? dropPlace(base, drag, dy) : null;
  // While dragging, the rows keep their places in the page (moving a node would lose the pointer)
  // and are drawn where the drop would put them.
  const visual = (index: number): number =>
    drag && place !== null ? drawnPlace(index, drag.from, place) : index;
  const shown = drag && place !== null ? inLocalOrder(base, moved(ids, drag.from, place)) : base;

  const press = (e: PointerEvent<HTMLElement>, itemId: string) => {
    e.currentTarget.setPointerCapture(e.pointerId);
    setDrag({ itemId, from: ids.indexOf(itemId), startY: e.clientY });
    setDy(0);
  };
  const move = (e: PointerEvent<HTMLElement>) => {
    if (drag) setDy(e.clientY - drag.startY);
  };
  const release = () => {
    if (!drag) return;
    const request = dropRequest(base, drag, dy);
    setDrag(null);
    setDy(0);
    if (!request) return;
    setOrder(moved(ids, drag.from, request.target));
    void reorderQueue(request.itemId, request.target).then((failed) => {
      if (!failed) return;
      setOrder(null);
      onError(failed);
    });
  };

  return (
    <ol className="playlist__rows">
      {base.map((item, index) => {
        const held = drag?.itemId === item.id;
        const at = visual(index);
        const shift = drag && held ? rowShift(base, drag, dy) : (at - index) * ROW_HEIGHT;
        const style = shift ? { transform: `translateY(${shift}px)` } : undefined;
        return (
          <li
            key={item.id}
            className={`playlist__row${item.is_current ? ' playlist__row--current' : ''}${held ? ' playlist__row--held' : ''}`}
            style={style}
          >
            {manage && !item.is_current ? (
              <span
                className="playlist__grip"
                role="button"
                tabIndex={-1}
                aria-label="Потяните, чтобы поменять порядок"
                title="Потяните, чтобы поменять порядок"
                onPointerDown={(e) => press(e, item.id)}
                onPointerMove={move}
                onPointerUp={release}
                onPointerCancel={() => setDrag(null)}
              >
                <Icon name="grip" size={18} />
              </span>
            ) : (
              <span className="playlist__grip playlist__grip--none" aria-hidden="true" />
            )}
            <Thumb url={item.media.thumbnail_url} />
            <span className="playlist__text">
              <span className="playlist__title">{itemTitle(item)}</span>
              <span className="playlist__meta">
                <span className="playlist__marker">{marker(shown, at)}</span>
                <span className="playlist__pill">{sourceLabel(item.media.source_type)}</span>
              </span>
            </span>
            {manage && (
              <IconButton
                icon="trash"
                size={16}
                label="Убрать из плейлиста"
                className="playlist__remove"
                onClick={() => void removeFromQueue(item.id).then((failed) => failed && onError(failed))}
              />
            )}
          </li>
        );
      })}
    </ol>
  );
}
