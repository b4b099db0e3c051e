// "Что хочешь посмотреть?": a genre and a time for the user's mood, shown to friends until it goes out.
// While a request runs nothing in it can be pressed and the backdrop stays; Escape always closes it and
// goes no further.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useBackdropPress } from '../../kit/backdrop-press';
import { Button, IconButton } from '../../kit/button';
import { ChipGroup } from '../../kit/chips';
import { pushOverlayKeys } from '../../kit/overlay-keys';
import type { Store } from '../../kit/store';
import { isLive, pickerDefaults } from './mood-rules';
import { WatchMoodStore, type WatchMoodState } from './mood-store';
import { MOOD_GENRES, MOOD_TIMES } from './types';
import './moods.css';

const TITLE = 'Что хочешь посмотреть?';

export interface MoodPickerProps {
  onClose: () => void;
  store?: Store<WatchMoodState>;
  /** The clock, for the live test and the hour the defaults depend on. */
  now?: () => Date;
}

export function MoodPicker({ onClose, store = WatchMoodStore, now = () => new Date() }: MoodPickerProps) {
  const [start] = useState(() => {
    const at = now();
    const mine = store.getState().mine;
    const live = isLive(mine, at.getTime());
    return { live, ...pickerDefaults(live ? mine : null, at.getHours()) };
  });
  const [genre, setGenre] = useState(start.genre);
  const [when, setWhen] = useState(start.when);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef({ onClose, busy });
  latest.current = { onClose, busy };
  const backdrop = useBackdropPress(() => {
    if (!latest.current.busy) latest.current.onClose();
  });

  useEffect(
    () =>
      pushOverlayKeys((e) => {
        if (e.key !== 'Escape') return false;
        latest.current.onClose();
        return true;
      }),
    [],
  );

  const run = async (action: () => Promise<string | null>) => {
    setBusy(true);
    setError(null);
    const failure = await action();
    if (failure === null) {
      onClose();
      return;
    }
    setError(failure);
    setBusy(false);
  };

  return createPortal(
    <div className="zeyo-overlay" {...backdrop}>
      <div className="zeyo-modal mood-picker" role="dialog" aria-modal="true" aria-label={TITLE}>
        <div className="zeyo-modal__head">
          <h2 className="zeyo-modal__title">{TITLE}</h2>
          <IconButton icon="close" label="Закрыть" disabled={busy} onClick={onClose} />
        </div>
        <div className="zeyo-modal__body mood-picker__body">
          <p className="mood-picker__text">
            Увидят только друзья. Любой из них сможет позвать тебя в комнату.
          </p>
          <ChipGroup label="Жанр" options={MOOD_GENRES} value={genre} disabled={busy} onChange={setGenre} />
          <ChipGroup label="Когда" options={MOOD_TIMES} value={when} disabled={busy} onChange={setWhen} />
          {error && (
            <p className="zeyo-error" role="alert">
              {error}
            </p>
          )}
        </div>
        <div className="mood-picker__actions">
          {start.live && (
            <Button
              variant="ghost"
              danger
              className="mood-picker__clear"
              disabled={busy}
              onClick={() => void run(() => store.getState().clear())}
            >
              Убрать статус
            </Button>
          )}
          <Button variant="ghost" disabled={busy} onClick={onClose}>
            Отмена
          </Button>
          <Button disabled={busy} onClick={() => void run(() => store.getState().set(genre, when))}>
            {start.live ? 'Обновить' : 'Показать друзьям'}
          </Button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
