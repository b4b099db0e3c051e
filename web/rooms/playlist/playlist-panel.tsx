// The room's playlist at the top of the side column: what plays next when collapsed, every item
// when expanded, and the add form for those who may change the video.
import { useEffect, useState } from 'react';
import { SessionStore } from '../../core/session/session-store';
import { ConfirmDialog, Icon, IconButton, useShallow } from '../../kit';
import { canChangeVideo } from '../derived';
import { sourceLabel } from '../players/links';
import { RoomStore } from '../room-store';
import type { QueueItem } from './records';
import { AddForm } from './add-form';
import { itemTitle, PlaylistRows } from './playlist-rows';
import { Thumb } from './thumb';
import './playlist.css';

/** The items after the current one (all of them when none is current). */
export function following(items: readonly QueueItem[]): QueueItem[] {
  return items.slice(items.findIndex((i) => i.is_current) + 1);
}

function NextCard({ items, onExpand }: { items: QueueItem[]; onExpand: (() => void) | null }) {
  const after = following(items);
  const next = after[0];
  return (
    <button type="button" className="playlist__next" disabled={!onExpand} onClick={() => onExpand?.()}>
      <Thumb url={next.media.thumbnail_url} />
      <span className="playlist__text">
        <span className="playlist__label">СЛЕДОМ</span>
        <span className="playlist__title">{itemTitle(next)}</span>
        <span className="playlist__meta">
          <span className="playlist__pill">{sourceLabel(next.media.source_type)}</span>
          {after.length > 1 && (
            <span className="playlist__more">
              <Icon name="list" size={14} /> ещё {after.length - 1} в очереди
            </span>
          )}
        </span>
      </span>
    </button>
  );
}

export function PlaylistPanel() {
  const { room, queue, participants } = RoomStore(
    useShallow((s) => ({ room: s.room, queue: s.queue, participants: s.participants })),
  );
  const me = SessionStore((s) => s.user?.id);
  const [expanded, setExpanded] = useState(false);
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const manage = !!room && canChangeVideo(room, participants, me);
  const small = queue.length <= 1;

  useEffect(() => {
    if (small && !adding) setExpanded(false);
  }, [small, adding]);
  useEffect(() => {
    if (!manage) setAdding(false);
  }, [manage]);

  const next = following(queue)[0];
  return (
    <section className="playlist" aria-label="Плейлист">
      <div className="playlist__head">
        <h2 className="playlist__heading">
          Плейлист{queue.length > 0 && <span className="playlist__count">{queue.length}</span>}
        </h2>
        {manage && (
          <IconButton
            icon={adding ? 'close' : 'plus'}
            size={18}
            label={adding ? 'Закрыть' : 'Добавить видео в плейлист'}
            onClick={() => setAdding(!adding)}
          />
        )}
        {(queue.length > 1 || expanded) && (
          <button type="button" className="playlist__toggle" onClick={() => setExpanded(!expanded)}>
            {expanded ? 'Свернуть' : 'Развернуть'}
          </button>
        )}
      </div>
      {adding && <AddForm onClose={() => setAdding(false)} onError={setError} />}
      {expanded ? (
        <PlaylistRows items={queue} manage={manage} onError={setError} />
      ) : next ? (
        <NextCard items={queue} onExpand={queue.length > 1 ? () => setExpanded(true) : null} />
      ) : (
        !adding && (
          <p className="playlist__empty">
            {queue.length > 0 ? 'Это последнее видео в плейлисте.' : 'Плейлист пуст.'}
            {manage && ' Добавьте видео ссылкой — оно включится следом.'}
          </p>
        )
      )}
      {error && (
        <ConfirmDialog
          title="Плейлист"
          text={error}
          confirmLabel="Ок"
          cancelLabel={null}
          onConfirm={() => setError(null)}
        />
      )}
    </section>
  );
}
