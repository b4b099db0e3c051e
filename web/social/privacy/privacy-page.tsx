// The settings page «Конфиденциальность»: who may write to the user, what they like to watch, whether
// others see their activity; then the people they blocked.
import { useEffect } from 'react';
import { Card, Segmented, SwitchRow } from '../../core/settings/card';
import { Button } from '../../kit/button';
import { Chip, ChipRow } from '../../kit/chips';
import { Spinner } from '../../kit/spinner';
import { useShallow, type Store } from '../../kit/store';
import { BlockedCard } from './blocked-card';
import type { BlockedState } from './blocked-store';
import { PrivacyStore, type PrivacyState } from './privacy-store';
import { CONTENT_KINDS, DM_CHOICES, type ContentKind, type Privacy } from './types';
import './privacy.css';

const toggled = (list: readonly ContentKind[], kind: ContentKind): ContentKind[] =>
  list.includes(kind) ? list.filter((k) => k !== kind) : [...list, kind];

function Rows({ record, store }: { record: Privacy; store: Store<PrivacyState> }) {
  const { saving, saveError } = store(useShallow((s) => ({ saving: s.saving, saveError: s.saveError })));
  const change = store.getState().change;
  return (
    <Card>
      <div className="settings-row privacy-row">
        <div className="settings-row__text">
          <p className="settings-row__label">Кто может мне писать</p>
          <p className="settings-row__hint">
            Применяется сразу — недоступные отправители получают отказ на сервере, не просто скрытую кнопку.
          </p>
        </div>
        <Segmented
          label="Кто может мне писать"
          value={record.privacy_dm}
          options={DM_CHOICES}
          disabled={saving}
          onChange={(v) => void change({ privacy_dm: v })}
        />
      </div>
      <div className="settings-row privacy-row">
        <div className="settings-row__text">
          <p className="settings-row__label">Типы контента</p>
          <p className="settings-row__hint">
            Что тебе интересно смотреть. Если ничего не выбрать, ограничений не будет.
          </p>
        </div>
        <ChipRow label="Типы контента">
          {CONTENT_KINDS.map(([kind, label, tip]) => (
            <Chip
              key={kind}
              pressed={record.content_prefs.includes(kind)}
              title={tip}
              disabled={saving}
              onClick={() => void change({ content_prefs: toggled(record.content_prefs, kind) })}
            >
              {label}
            </Chip>
          ))}
        </ChipRow>
      </div>
      <SwitchRow
        label="Показывать мою активность другим"
        checked={record.show_activity}
        disabled={saving}
        onChange={(v) => void change({ show_activity: v })}
      />
      {saveError && (
        <p className="zeyo-error" role="alert">
          {saveError}
        </p>
      )}
    </Card>
  );
}

function Settings({ store }: { store: Store<PrivacyState> }) {
  const { status, record } = store(useShallow((s) => ({ status: s.status, record: s.record })));
  if (record && status === 'ready') return <Rows record={record} store={store} />;
  if (status === 'failed') {
    return (
      <Card>
        <div className="settings-row">
          <p className="settings-row__text">Не удалось загрузить настройки конфиденциальности.</p>
          <Button variant="ghost" icon="refresh" onClick={() => void store.getState().load()}>
            Повторить
          </Button>
        </div>
      </Card>
    );
  }
  return (
    <Card>
      <p className="privacy-loading">
        <Spinner size={18} /> Загружаем текущие настройки…
      </p>
    </Card>
  );
}

export interface PrivacyPageProps {
  store?: Store<PrivacyState>;
  blocked?: Store<BlockedState>;
}

export function PrivacyPage({ store = PrivacyStore, blocked }: PrivacyPageProps) {
  useEffect(() => {
    void store.getState().load();
  }, [store]);
  return (
    <div className="settings-page">
      <Settings store={store} />
      <BlockedCard store={blocked} />
    </div>
  );
}

/** The page as settings draws it. */
export const SettingsPrivacyPage = () => <PrivacyPage />;
