import { useEffect, useState } from 'react';
import { Button, IconButton } from '../kit/button';
import { invoke, listen } from '../core/shell';
import type { LinkedPage } from '../core/shell-wires';
import { SITE_NAMES, cleanVideoTitle, isPickableVideoPage, type PickerSite } from './picker-rules';
import './picker.css';

type Page = LinkedPage;

// The bar shows no errors: a failed command leaves the picker as it is.
const quietly = (sent: Promise<unknown>) => void sent.catch(() => undefined);

/** The slim bar above the video site: what is open, and the button that takes it into the room. */
export function PickerBar({ site }: { site: PickerSite }) {
  const [page, setPage] = useState<Page>({ url: '', title: '' });

  useEffect(() => listen('media-picker-page', setPage), []);

  const pickable = isPickableVideoPage(page.url);
  const name = cleanVideoTitle(page.title);
  const siteName = SITE_NAMES[site];

  return (
    <div className="picker-bar">
      <IconButton
        className="picker-bar__back"
        icon="back"
        label="Назад"
        size={18}
        onClick={() => quietly(invoke('media_picker_back'))}
      />
      <div className="picker-bar__text">
        {pickable ? (
          <>
            <strong className="picker-bar__name">{name ?? 'Видео'}</strong>
            <span className="picker-bar__hint">{siteName} · можно выбрать</span>
          </>
        ) : (
          <>
            <strong className="picker-bar__name">Найдите ролик на {siteName}</strong>
            <span className="picker-bar__hint">Откройте его страницу — и нажмите «Выбрать это видео»</span>
          </>
        )}
      </div>
      <Button
        className="picker-bar__choose"
        icon="check"
        disabled={!pickable}
        onClick={() => quietly(invoke('media_picker_choose', { url: page.url, title: name ?? '' }))}
      >
        Выбрать это видео
      </Button>
      <IconButton
        className="picker-bar__close"
        icon="close"
        label="Закрыть"
        size={18}
        onClick={() => quietly(invoke('media_picker_close'))}
      />
    </div>
  );
}
