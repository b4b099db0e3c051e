import { Icon } from '../../kit/icons';
import { serviceOrigin, supportEmail } from '../config';
import { useShellVersion } from '../frame/version';
import { platform } from '../platform';
import { openExternal, writeLetter } from '../shell';
import { Card } from './card';
import { SettingsUi } from './settings-pages';

const TMDB_SITE = 'https://www.themoviedb.org/';

const LEGAL: ReadonlyArray<[string, string]> = [
  ['Политика обработки данных', '/zeyo-legal/privacy.html'],
  ['Согласие на обработку данных', '/zeyo-legal/consent.html'],
  ['Согласие на распространение', '/zeyo-legal/dissemination.html'],
  ['Правила сообщества', '/zeyo-legal/terms.html'],
];

export function versionText(version: string | null | undefined, desktop: boolean): string {
  if (version === undefined || version === null) return '—';
  return `${version} (сборка 51)${desktop ? '' : ' · веб-версия'}`;
}

function LinkRow({ label, detail, onOpen }: { label: string; detail?: string; onOpen: () => void }) {
  return (
    <button type="button" className="settings-link" onClick={onOpen}>
      <span className="settings-link__label">{label}</span>
      {detail && <span className="settings-link__detail">{detail}</span>}
      <Icon name="arrowUpRight" size={18} />
    </button>
  );
}

export function AboutPage() {
  const version = useShellVersion();
  const UpdatesRow = SettingsUi((s) => s.updatesRow);
  const desktop = platform().build === 'desktop';
  return (
    <div className="settings-page">
      <Card>
        <div className="settings-pair">
          <span>Версия</span>
          <span className="settings-pair__value">{versionText(version, desktop)}</span>
        </div>
        {UpdatesRow && <UpdatesRow />}
        <div className="settings-pair">
          <span>Язык</span>
          <span className="settings-pair__value">Русский</span>
        </div>
      </Card>
      <Card>
        {LEGAL.map(([label, path]) => (
          <LinkRow key={path} label={label} onOpen={() => openExternal(serviceOrigin() + path)} />
        ))}
        <LinkRow label="Написать нам" detail={supportEmail} onOpen={() => writeLetter(supportEmail)} />
      </Card>
      <p className="settings-note">Жалобы на людей и сообщения мы рассматриваем в течение суток.</p>
      <Card>
        <LinkRow label="Данные о фильмах — TMDB" onOpen={() => openExternal(TMDB_SITE)} />
        <p className="settings-note settings-note--inside">
          Этот продукт использует API TMDB, но не одобрен и не сертифицирован TMDB.
        </p>
      </Card>
    </div>
  );
}
