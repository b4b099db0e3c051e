import { Button, IconButton } from '../../kit/button';
import { Icon } from '../../kit/icons';
import { navigationTitle, topPage, useNavigation } from '../navigation/navigation-store';
import type { Page } from '../navigation/pages';
import { platform } from '../platform';
import { goBack, openPage } from './frame-actions';
import { FrameSlots } from './frame-slots';
import { FrameUi, isCompact } from './frame-ui';
import { roomName, roomPort } from './room-port';

export function Toolbar() {
  const compact = FrameUi(isCompact);
  const room = roomPort().use((s) => s.room);
  const depth = useNavigation((s) => s.stack.length);
  const navTitle = useNavigation(navigationTitle);
  const topKind = useNavigation((s) => topPage(s)?.kind);
  const unreadMessages = FrameSlots((s) => s.unreadMessages > 0);
  const unreadNotifications = FrameSlots((s) => s.unreadNotifications > 0);
  const UpdateButton = FrameSlots((s) => s.updateButton);
  const openUnlessTop = (page: Page) => {
    if (topKind !== page.kind) openPage(page);
  };

  return (
    <header className="frame-toolbar">
      {compact && (
        <IconButton icon="menu" label="Разделы" onClick={() => FrameUi.setState({ sidebarOpen: true })} />
      )}
      {(room || depth > 0) && <IconButton icon="back" label="Назад" onClick={() => goBack()} />}
      <h1 className="frame-toolbar__title">{room ? roomName(room) : navTitle}</h1>
      <div className="frame-toolbar__spacer" />
      {platform().build === 'web' && !room && (
        <a
          className="frame-toolbar__app"
          href="/download"
          target="_blank"
          rel="noopener noreferrer"
          title="Скачать приложение «Кинолад»"
        >
          <Icon name="download" size={18} />
          Приложение
        </a>
      )}
      {UpdateButton && <UpdateButton />}
      <IconButton icon="search" label="Поиск" onClick={() => openUnlessTop({ kind: 'search' })} />
      <IconButton
        icon="chat"
        label="Сообщения"
        badge={unreadMessages}
        onClick={() => openUnlessTop({ kind: 'messages' })}
      />
      <IconButton
        icon="bell"
        label="Уведомления"
        badge={unreadNotifications}
        onClick={() => openUnlessTop({ kind: 'notifications' })}
      />
      {compact ? (
        <IconButton
          icon="plus"
          label="Создать комнату"
          accent
          onClick={() => openPage({ kind: 'createRoom' })}
        />
      ) : (
        <Button
          icon="plus"
          className="frame-toolbar__create"
          onClick={() => openPage({ kind: 'createRoom' })}
        >
          Создать комнату
        </Button>
      )}
    </header>
  );
}
