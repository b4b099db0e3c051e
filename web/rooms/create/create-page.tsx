// The create page: a video link, the room's name and description, who may enter and where to start.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { roomPort } from '../../core/frame/room-port';
import { NavigationStore } from '../../core/navigation/navigation-store';
import type { Page } from '../../core/navigation/pages';
import { platform } from '../../core/platform';
import { openExternal } from '../../core/shell';
import { onMediaPicked, openMediaPicker } from '../../core/vk';
import { RUTUBE_DOMAIN, VK_VIDEO_ORIGIN } from '../../core/vk/sites';
import { Button } from '../../kit/button';
import { Field } from '../../kit/field';
import { Icon } from '../../kit/icons';
import { Switch } from '../../kit/switch';
import { RoomApi } from '../api';
import { Chips } from '../list/chips';
import { sourceLabel } from '../players/links';
import { createAndEnter, type CreateRoomDeps } from './create-room';
import {
  BAD_LINK,
  DESCRIPTION_MAX,
  NAME_MAX,
  SOURCE_CHIPS,
  badgeText,
  charCount,
  cut,
  followName,
  isSourceChip,
  readVideoLink,
  type PickedVideo,
  type SourceChip,
} from './create-rules';
import { START_MOMENTS, readDraftSettings, type DraftSettings } from './draft-settings';
import './create-page.css';

const roomDeps: CreateRoomDeps = {
  api: RoomApi,
  join: (code) => roomPort().join(code),
  heldCode: () => roomPort().current().room?.room_code ?? null,
  notify: (text) => roomPort().setError(text),
  close: () => void NavigationStore.getState().pop(),
};

const SITES: Partial<Record<SourceChip, { picker: 'vk' | 'rutube'; start: string }>> = {
  vk_video: { picker: 'vk', start: VK_VIDEO_ORIGIN },
  rutube_video: { picker: 'rutube', start: `https://${RUTUBE_DOMAIN}` },
};

function Step({ n, title, text, children }: { n: number; title: string; text: string; children: ReactNode }) {
  return (
    <section className="create-room__step" aria-label={title}>
      <header className="create-room__step-head">
        <span className="create-room__step-n" aria-hidden="true">
          {n}
        </span>
        <div>
          <h2 className="create-room__step-title">{title}</h2>
          <p className="create-room__step-text">{text}</p>
        </div>
      </header>
      {children}
    </section>
  );
}

/** The VK Video and Rutube chips offer the shell's picker, or in a browser the site itself. */
function SiteHelp({ chip }: { chip: SourceChip }) {
  const site = SITES[chip];
  if (!site) return null;
  const label = sourceLabel(chip);
  if (platform().mediaPicker) {
    return (
      <Button variant="ghost" icon="search" onClick={() => openMediaPicker(site.picker)}>
        {`Выбрать на ${label}`}
      </Button>
    );
  }
  return (
    <a
      className="create-room__site"
      href={site.start}
      onClick={(e) => {
        e.preventDefault();
        openExternal(site.start);
      }}
    >
      {`Открыть ${label} в браузере, найти ролик и скопировать ссылку`}
      <Icon name="arrowUpRight" size={16} />
    </a>
  );
}

export function CreateRoomPage({ page }: { page: Extract<Page, { kind: 'createRoom' }> }) {
  const [chip, setChip] = useState<SourceChip>('direct_url');
  const [text, setText] = useState('');
  const [picked, setPicked] = useState<PickedVideo | null>(null);
  const [name, setName] = useState(() => cut(page.name ?? '', NAME_MAX));
  const [description, setDescription] = useState('');
  const [settings, setSettings] = useState<DraftSettings>(readDraftSettings);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The last link and title the name followed, so a name of the user's own is never overwritten.
  const followed = useRef<{ link: string | null; title: string | null }>({ link: null, title: null });

  const reading = readVideoLink(text, picked);

  const takeLink = (next: string, pick: PickedVideo | null) => {
    setText(next);
    const r = readVideoLink(next, pick);
    if (!r || r.link === followed.current.link) return;
    if (isSourceChip(r.type)) setChip(r.type);
    // Read now: the updater runs later, after the ref below has moved on.
    const previous = followed.current.title;
    setName((n) => followName(n, previous, r.title));
    followed.current = { link: r.link, title: r.title };
  };
  const takeLinkRef = useRef(takeLink);
  takeLinkRef.current = takeLink;

  useEffect(
    () =>
      onMediaPicked((media) => {
        const pick = { url: media.url, title: media.title };
        setPicked(pick);
        takeLinkRef.current(media.url, pick);
      }),
    [],
  );

  const canCreate = name.trim() !== '' && reading !== null && !busy;
  const create = async () => {
    if (!reading || !canCreate) return;
    setBusy(true);
    setError(null);
    const failure = await createAndEnter(roomDeps, { name, description, video: reading, settings });
    if (failure) {
      setError(failure);
      setBusy(false);
    }
  };

  const placeholder = SOURCE_CHIPS.find((c) => c.id === chip)?.placeholder;
  const access = settings.isPublic
    ? { name: 'Открытая', hint: 'Видна в списке открытых комнат' }
    : { name: 'Закрытая', hint: 'Только по ссылке или коду' };

  return (
    <div className="create-room">
      <p className="create-room__lead">Выберите видео, настройте комнату и пригласите друзей.</p>

      <Step n={1} title="Видео" text="Вставьте ссылку на ролик — тип площадки определится сам">
        <Chips label="Источник видео" options={SOURCE_CHIPS} value={chip} onChange={setChip} />
        <Field
          label="Ссылка на видео"
          value={text}
          onChange={(v) => takeLink(v, picked)}
          placeholder={placeholder}
          autoFocus
          spellCheck={false}
          autoComplete="off"
          error={text.trim() !== '' && !reading ? BAD_LINK : undefined}
        />
        {reading && (
          <p className={`create-room__badge${reading.embeddable ? '' : ' create-room__badge--warn'}`}>
            {badgeText(reading)}
          </p>
        )}
        <SiteHelp chip={chip} />
      </Step>

      <Step n={2} title="О комнате" text="Название увидят друзья и все в списке открытых комнат">
        <Field
          label="Название комнаты"
          value={name}
          onChange={(v) => setName(cut(v, NAME_MAX))}
          placeholder="Например: Вечерний просмотр"
        />
        {reading &&
          (name === reading.title ? (
            <p className="create-room__note">{`Подхвачено из видео: ${sourceLabel(reading.type)}`}</p>
          ) : (
            <button type="button" className="create-room__restore" onClick={() => setName(reading.title)}>
              Вернуть название из видео
            </button>
          ))}
        <div className="zeyo-field">
          <label className="zeyo-field__label" htmlFor="create-room-description">
            Описание (необязательно)
          </label>
          <div className="zeyo-field__box">
            <textarea
              id="create-room-description"
              className="zeyo-field__input create-room__description"
              rows={3}
              value={description}
              onChange={(e) => setDescription(cut(e.target.value, DESCRIPTION_MAX))}
            />
          </div>
          <div className="zeyo-field__hint create-room__counter">{`${charCount(description)}/${DESCRIPTION_MAX}`}</div>
        </div>
      </Step>

      <Step n={3} title="Настройки комнаты" text="Кто может войти и с какого места начать">
        <div className="create-room__setting">
          <div>
            <h3 className="create-room__setting-title">
              <Icon name={settings.isPublic ? 'unlock' : 'lock'} size={18} /> Доступ
            </h3>
            <p className="create-room__setting-hint">{access.hint}</p>
          </div>
          <div className="create-room__access">
            <span>{access.name}</span>
            <Switch
              label="Открытая комната"
              checked={settings.isPublic}
              onChange={(isPublic) => setSettings((s) => ({ ...s, isPublic }))}
            />
          </div>
        </div>
        <div className="create-room__setting create-room__setting--column">
          <div>
            <h3 className="create-room__setting-title">
              <Icon name="clock" size={18} /> Начать с момента
            </h3>
            <p className="create-room__setting-hint">С какого места начать просмотр</p>
          </div>
          <Chips
            label="С какого места начать просмотр"
            options={START_MOMENTS}
            value={settings.startOffset}
            onChange={(startOffset) => setSettings((s) => ({ ...s, startOffset }))}
          />
        </div>
      </Step>

      {error && (
        <p className="zeyo-error" role="alert">
          {error}
        </p>
      )}
      <div className="create-room__actions">
        <Button variant="ghost" onClick={() => NavigationStore.getState().pop()}>
          Отменить
        </Button>
        <Button icon="plus" disabled={!canCreate} onClick={() => void create()}>
          {busy ? 'Создаём...' : 'Создать комнату'}
        </Button>
      </div>
    </div>
  );
}
