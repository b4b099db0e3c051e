import { Button } from '../../kit/button';
import type { Store } from '../../kit/store';
import { roomPort } from '../frame/room-port';
import { UpdatesStore, type UpdateState, type UpdatesState } from './updates';
import './updates.css';

/** Every control reads the app's updates unless a test hands it its own store. */
interface Props {
  store?: Store<UpdatesState>;
}

/** After the hand-over to the system's package installer: the application does not restart itself. */
export const HANDED_OVER =
  'Обновление открыто в установщике системы — после установки перезапустите приложение';

const progressText = (percent: number | null) => (percent === null ? '…' : ` · ${percent}%`);
const actions = (store: Store<UpdatesState>) => ({
  check: () => void store.getState().checkForUpdate(),
  install: () => void store.getState().installUpdate(),
});

export function UpdateButton({ store = UpdatesStore }: Props) {
  const s = store((u) => u.status);
  const { check } = actions(store);
  switch (s.kind) {
    case 'ready':
    case 'available':
      return (
        <button
          type="button"
          className="check-updates check-updates--ready"
          onClick={() => store.getState().dismissUpdate(null)}
        >
          Обновление {s.version}
        </button>
      );
    case 'downloading':
      if (s.background) return null;
      return <div className="update-banner">Загружаем обновление{progressText(s.percent)}</div>;
    case 'installing':
      return <div className="update-banner">Устанавливаем — приложение перезапустится</div>;
    case 'handedOver':
      return (
        <div className="update-banner" role="status">
          {HANDED_OVER}
        </div>
      );
    case 'error':
      return (
        <div className="update-banner update-banner--error" role="alert">
          <span title={s.message}>{s.message}</span>
          <Button variant="ghost" onClick={check}>
            Повторить
          </Button>
        </div>
      );
    default:
      return (
        <button type="button" className="check-updates" disabled={s.kind === 'checking'} onClick={check}>
          {s.kind === 'checking' ? 'Проверяем…' : s.kind === 'upToDate' ? 'Последняя версия ✓' : 'Обновления'}
        </button>
      );
  }
}

export function UpdateCard({ store = UpdatesStore }: Props) {
  const s = store((u) => u.status);
  const dismissedVersion = store((u) => u.dismissedVersion);
  const inRoom = roomPort().use((r) => r.room !== null);
  const { install } = actions(store);
  if ((s.kind !== 'ready' && s.kind !== 'available') || s.version === dismissedVersion) return null;
  const notes = s.notes.trim();
  return (
    <aside className="update-card" role="status">
      <strong>{s.kind === 'ready' ? 'Обновление готово' : 'Доступно обновление'}</strong>
      <div className="update-card__version">Zeyo {s.version}</div>
      {notes && <p className="update-card__notes">{notes}</p>}
      {inRoom && (
        <p className="update-card__hint">Перезапуск выведет из комнаты — можно обновиться после просмотра.</p>
      )}
      <div className="update-card__actions">
        <Button variant="ghost" onClick={() => store.getState().dismissUpdate(s.version)}>
          Позже
        </Button>
        <Button onClick={install}>{s.kind === 'ready' ? 'Перезапустить' : 'Обновить'}</Button>
      </div>
    </aside>
  );
}

function statusText(s: UpdateState): string {
  switch (s.kind) {
    case 'available':
      return `Доступна версия ${s.version}`;
    case 'ready':
      return `Версия ${s.version} скачана и готова к установке`;
    case 'downloading':
      return `Загружаем ${s.version}${progressText(s.percent)}`;
    case 'installing':
      return 'Устанавливаем — приложение перезапустится';
    case 'handedOver':
      return HANDED_OVER;
    case 'checking':
      return 'Проверяем…';
    case 'upToDate':
      return 'Установлена последняя версия';
    case 'error':
      return s.message;
    case 'idle':
      return 'Приложение проверяет обновления само — при запуске и раз в час — и скачивает их в фоне.';
  }
}

export function UpdatesRow({ store = UpdatesStore }: Props) {
  const s = store((u) => u.status);
  const { check, install } = actions(store);
  let action = null;
  if (s.kind === 'available') action = <Button onClick={install}>Обновить</Button>;
  else if (s.kind === 'ready') action = <Button onClick={install}>Перезапустить</Button>;
  else if (s.kind !== 'downloading' && s.kind !== 'installing' && s.kind !== 'handedOver')
    action = (
      <Button variant="ghost" icon="refresh" disabled={s.kind === 'checking'} onClick={check}>
        Проверить
      </Button>
    );
  return (
    <div className="settings-pair update-row">
      <span>Обновления</span>
      <span className="settings-pair__value update-row__status">{statusText(s)}</span>
      {action}
    </div>
  );
}
