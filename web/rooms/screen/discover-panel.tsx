// "Что посмотрим?" beside the chat. The deck that fills it comes with the discover screens; until
// then the panel says so instead of standing empty.
import { EmptyState, IconButton, useEscape } from '../../kit';
import { RoomScreenStore } from '../screen-store';

export function DiscoverPanel() {
  const close = () => RoomScreenStore.getState().closePanel();
  useEscape(close);
  return (
    <section className="room-panel" aria-label="Что посмотрим?">
      <div className="room-panel__head">
        <h2 className="room-panel__title">Что посмотрим?</h2>
        <IconButton icon="close" label="Закрыть — Esc" onClick={close} />
      </div>
      <div className="room-panel__body room-panel__body--center">
        <EmptyState
          picture="search"
          title="Подборка скоро появится"
          text="Здесь можно будет листать фильмы вместе и находить то, что понравится всем."
        />
      </div>
    </section>
  );
}
