import { Icon } from '../../kit/icons';
import { useNavigation } from '../navigation/navigation-store';
import { SECTIONS } from '../navigation/pages';
import { SidebarArt } from '../neon/sidebar-art';
import { chooseSection } from './frame-actions';
import { CARD_MIN_HEIGHT, FrameUi } from './frame-ui';
import { useSidebarVersion } from './version';

const isMac = () =>
  typeof navigator !== 'undefined' && /Mac|iPhone|iPad/i.test(navigator.platform || navigator.userAgent);

export function shortcutText(n: number): string {
  return isMac() ? `⌘${n}` : `Ctrl+${n}`;
}

export function Sidebar({ overlay = false }: { overlay?: boolean }) {
  const section = useNavigation((s) => s.section);
  const tall = FrameUi((s) => s.height >= CARD_MIN_HEIGHT);
  const version = useSidebarVersion();
  return (
    <aside className={overlay ? 'frame-sidebar frame-sidebar--overlay' : 'frame-sidebar'}>
      <SidebarArt className="frame-sidebar__art" />
      <p className="frame-sidebar__caption">РАЗДЕЛЫ</p>
      <nav className="frame-sidebar__nav" aria-label="Разделы">
        {SECTIONS.map((s, i) => {
          const current = s.id === section;
          return (
            <button
              key={s.id}
              type="button"
              className={current ? 'frame-nav-row frame-nav-row--current' : 'frame-nav-row'}
              aria-current={current ? 'page' : undefined}
              onClick={() => chooseSection(s.id)}
            >
              <Icon name={s.icon} size={19} stroke={current ? 2.1 : 1.8} />
              <span className="frame-nav-row__title">{s.title}</span>
              <kbd className="frame-nav-row__key">{shortcutText(i + 1)}</kbd>
            </button>
          );
        })}
      </nav>
      <div className="frame-sidebar__spacer" />
      {tall && (
        <div className="frame-together">
          <p className="frame-together__title">Вместе интереснее</p>
          <p className="frame-together__text">Собери друзей на просмотр</p>
          <button type="button" className="frame-together__link" onClick={() => chooseSection('rooms')}>
            Открыть комнаты
          </button>
        </div>
      )}
      <hr className="frame-sidebar__divider" />
      <p className="frame-sidebar__version">{version}</p>
    </aside>
  );
}
