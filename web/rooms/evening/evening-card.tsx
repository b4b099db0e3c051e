// "Ваш вечер": the picture of the evening, to share where the platform can share files, else to save.
import { useEffect, useId, useState } from 'react';
import { createPortal } from 'react-dom';
import { platform } from '../../core/platform';
import { Button } from '../../kit';
import { pushOverlayKeys } from '../../kit/overlay-keys';
import { EveningStore } from './app-evening';
import type { EveningCard } from './evening-store';
import './evening.css';

export const CARD_FILE = 'Наш-вечер.jpg';
const SHARE_TITLE = 'Наш вечер в «Кинолад»';

type Sharer = Pick<Navigator, 'share'> & { canShare?: Navigator['canShare'] };

/** The picture as a file, when this platform can share it; null means "save" instead. */
export function shareableFile(card: EveningCard, nav: Partial<Sharer> = navigator): File | null {
  if (typeof nav.share !== 'function' || typeof nav.canShare !== 'function') return null;
  const file = new File([card.picture], CARD_FILE, { type: 'image/jpeg' });
  try {
    return nav.canShare({ files: [file] }) ? file : null;
  } catch {
    return null;
  }
}

/** Where a saved picture goes: the shell's web view puts downloads into the user's «Загрузки»; a
 * browser only says its download started and keeps it where it keeps downloads. */
export function savedText(build: 'desktop' | 'web'): string {
  return build === 'desktop'
    ? `Картинка сохраняется в папку «Загрузки» — файл «${CARD_FILE}».`
    : `Загрузка началась — файл «${CARD_FILE}» появится в загрузках браузера.`;
}

function save(card: EveningCard): void {
  const a = document.createElement('a');
  a.href = card.url;
  a.download = CARD_FILE;
  a.rel = 'noopener';
  document.body.append(a);
  a.click();
  a.remove();
}

export function EveningCardDialog() {
  const card = EveningStore((s) => s.card);
  return card ? <Card card={card} /> : null;
}

function Card({ card }: { card: EveningCard }) {
  const titleId = useId();
  const close = () => EveningStore.getState().close();
  const file = shareableFile(card);
  const [saved, setSaved] = useState<string | null>(null);

  useEffect(
    () =>
      pushOverlayKeys((e) => {
        if (e.key !== 'Escape') return false;
        EveningStore.getState().close();
        return true;
      }),
    [],
  );

  return createPortal(
    <div
      className="zeyo-overlay"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="zeyo-dialog evening-card" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 className="zeyo-dialog__title" id={titleId}>
          Ваш вечер
        </h2>
        <img className="evening-card__picture" src={card.url} alt="Карточка вечера" />
        <div className="evening-card__actions">
          {file ? (
            <Button
              icon="arrowUpRight"
              onClick={() => {
                // A refused or cancelled share changes nothing.
                navigator.share({ files: [file], title: SHARE_TITLE }).catch(() => {});
              }}
            >
              Поделиться
            </Button>
          ) : (
            <Button
              icon="download"
              onClick={() => {
                save(card);
                setSaved(savedText(platform().build));
              }}
            >
              Сохранить картинку
            </Button>
          )}
          <Button variant="ghost" onClick={close}>
            Закрыть
          </Button>
        </div>
        <p className="evening-card__saved" role="status">
          {saved}
        </p>
      </div>
    </div>,
    document.body,
  );
}
