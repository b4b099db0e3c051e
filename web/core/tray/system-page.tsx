import { useEffect, useRef, useState } from 'react';
import { PrefsStore, usePrefs } from '../prefs/prefs-store';
import { Card, SwitchRow } from '../settings/card';
import { isAutostartEnabled, setAutostart } from './tray';
import { systemTexts } from '../platform/system-names';
import './system-page.css';

export const AUTOSTART_ERROR = 'Не удалось изменить автозапуск. Попробуй ещё раз.';

/** Settings "Запуск и трей": closing to the tray and start with the system. */
export function SystemPage() {
  const closeToTray = usePrefs((s) => s.closeToTray);
  const [autostart, setAutostartShown] = useState(false);
  const [busy, setBusy] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const settle = (on: boolean) => {
      if (!alive.current) return;
      setAutostartShown(on);
      setBusy(false);
    };
    // An error reads as off.
    isAutostartEnabled().then(settle, () => settle(false));
    return () => {
      alive.current = false;
    };
  }, []);

  const toggle = (on: boolean) => {
    setBusy(true);
    setError(null);
    setAutostart(on).then(
      (shown) => {
        if (!alive.current) return;
        setAutostartShown(shown);
        setBusy(false);
      },
      (e) => {
        console.warn('autostart', e);
        if (!alive.current) return;
        setError(AUTOSTART_ERROR);
        setBusy(false);
      },
    );
  };

  return (
    <div className="settings-page">
      <Card>
        <SwitchRow
          label="Сворачивать в трей при закрытии"
          text="Крестик прячет окно, а приложение остаётся работать у часов и присылать уведомления. Выйти совсем — правой кнопкой по значку у часов."
          checked={closeToTray}
          onChange={(v) => PrefsStore.getState().update({ closeToTray: v })}
        />
        <SwitchRow
          label={systemTexts().autostart}
          text="Приложение откроется сразу в трее — без окна посреди рабочего стола."
          checked={autostart}
          disabled={busy}
          onChange={toggle}
        />
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
      </Card>
    </div>
  );
}
