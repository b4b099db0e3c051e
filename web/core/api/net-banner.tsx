import { useEffect, useState } from 'react';
import { useShallow, type Store } from '../../kit/store';
import { ConnectivityStore, type Connectivity } from './connectivity';
import './net-banner.css';

const RESTORED_SHOWN_MS = 2_500;

/** The strip under the toolbar that tells whether the network and the service are there. */
export function NetBanner({ connectivity = ConnectivityStore }: { connectivity?: Store<Connectivity> }) {
  const { state, restoredAt } = connectivity(
    useShallow((s) => ({ state: s.state, restoredAt: s.restoredAt })),
  );
  const [, rerender] = useState(0);
  const [probing, setProbing] = useState(false);

  const restoredLeft = restoredAt + RESTORED_SHOWN_MS - Date.now();
  const showRestored = state === 'online' && restoredAt > 0 && restoredLeft > 0;

  useEffect(() => {
    if (!showRestored) return;
    const t = setTimeout(() => rerender((n) => n + 1), restoredLeft);
    return () => clearTimeout(t);
  }, [showRestored, restoredLeft]);

  if (state === 'offline') {
    return (
      <div className="net-banner net-banner--offline" role="status">
        Нет интернета. Показываем то, что уже загрузилось, — обновим сами, когда связь вернётся.
      </div>
    );
  }
  if (state === 'serverDown') {
    const retry = async () => {
      setProbing(true);
      try {
        await connectivity.getState().probeHealth();
      } finally {
        setProbing(false);
      }
    };
    return (
      <div className="net-banner net-banner--down" role="status">
        <span>Сервер не отвечает. Пробуем снова…</span>
        <button type="button" className="net-banner__retry" disabled={probing} onClick={retry}>
          {probing ? 'Проверяем…' : 'Повторить'}
        </button>
      </div>
    );
  }
  if (showRestored) {
    return (
      <div className="net-banner net-banner--ok" role="status">
        Связь восстановлена
      </div>
    );
  }
  return null;
}
