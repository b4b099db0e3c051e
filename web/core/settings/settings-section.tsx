import { useEffect, useRef } from 'react';
import type { EmptyPicture } from '../../kit/empty-state';
import { Icon } from '../../kit/icons';
import { platform } from '../platform';
import { SoonPlaceholder } from '../frame/placeholder';
import { AboutPage } from './about-page';
import { AccountPage } from './account-page';
import { ChatPage } from './chat-page';
import { InterfacePage } from './interface-page';
import { SETTINGS_PAGES, SettingsUi, type SettingsKey } from './settings-pages';
import './settings.css';

const OWN: Partial<Record<SettingsKey, () => React.JSX.Element>> = {
  account: AccountPage,
  interface: InterfacePage,
  chat: ChatPage,
  about: AboutPage,
};

// Each waiting page draws what it will be about, not another section's picture.
const SOON_PICTURE: Partial<Record<SettingsKey, EmptyPicture>> = {
  privacy: 'privacy',
  notifications: 'notifications',
  voice: 'voice',
};

function PageBody({ pageKey }: { pageKey: SettingsKey }) {
  const Provided = SettingsUi((s) => s.pages[pageKey]);
  const Own = OWN[pageKey];
  if (Provided) return <Provided />;
  if (Own) return <Own />;
  const info = SETTINGS_PAGES.find((p) => p.key === pageKey)!;
  return <SoonPlaceholder what={info.soon ?? info.title} picture={SOON_PICTURE[pageKey] ?? 'settings'} />;
}

export function SettingsSection() {
  const selected = SettingsUi((s) => s.selected);
  const pages = SETTINGS_PAGES.filter((p) => p.availableOn?.(platform()) ?? true);
  const current = pages.some((p) => p.key === selected) ? selected : 'account';
  const currentRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    currentRef.current?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [current]);

  return (
    <div className="settings">
      <nav className="settings__menu" aria-label="Разделы настроек">
        {pages.map((p, i) => (
          <div key={p.key} className="settings__item">
            {(i === 0 || pages[i - 1].group !== p.group) && <p className="settings__group">{p.group}</p>}
            <button
              ref={p.key === current ? currentRef : undefined}
              type="button"
              className={p.key === current ? 'settings__link settings__link--current' : 'settings__link'}
              aria-current={p.key === current ? 'page' : undefined}
              onClick={() => SettingsUi.setState({ selected: p.key })}
            >
              <Icon name={p.icon} size={18} />
              {p.title}
            </button>
          </div>
        ))}
      </nav>
      <div className="settings__body" key={current}>
        <h2 className="settings__title">{pages.find((p) => p.key === current)?.title}</h2>
        <PageBody pageKey={current} />
      </div>
    </div>
  );
}
