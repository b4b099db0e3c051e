import { useEffect } from 'react';
import { NetBanner } from '../api';
import { forceDarkTheme } from '../prefs/theme-store';
import { Content } from './content';
import { FrameSlots, startFrameTasks } from './frame-slots';
import { roomPort } from './room-port';
import { FrameUi, isCompact, watchWindowSize } from './frame-ui';
import { Sidebar } from './sidebar';
import { Toolbar } from './toolbar';
import { installWindowKeys } from './window-keys';
import { platform } from '../platform';
import './frame.css';

const setBadge = (count: number) => platform().setBadge(count);

/** The signed-in application: sidebar, toolbar, connection banner and the content. */
export function Frame() {
  const compact = FrameUi(isCompact);
  const open = FrameUi((s) => s.sidebarOpen);
  const Overlays = FrameSlots((s) => s.overlays);
  const unread = FrameSlots((s) => s.unreadMessages + s.unreadNotifications);

  useEffect(() => {
    const offSize = watchWindowSize();
    const offKeys = installWindowKeys();
    const offTasks = startFrameTasks();
    return () => {
      offSize();
      offKeys();
      offTasks();
    };
  }, []);

  const inRoom = roomPort().use((s) => s.room !== null);
  const hasRoomScreen = FrameSlots((s) => s.roomScreen !== null);
  const roomShown = inRoom && hasRoomScreen;
  useEffect(() => {
    forceDarkTheme(roomShown);
    return () => forceDarkTheme(false);
  }, [roomShown]);

  useEffect(() => setBadge(unread), [unread]);
  useEffect(() => () => setBadge(0), []);

  return (
    <div className={compact ? 'frame frame--compact' : 'frame'}>
      {!compact && <Sidebar />}
      {compact && open && (
        <div
          className="frame-drawer"
          onMouseDown={(e) => e.target === e.currentTarget && FrameUi.setState({ sidebarOpen: false })}
        >
          <Sidebar overlay />
        </div>
      )}
      <div className="frame-main">
        <Toolbar />
        <NetBanner />
        <Content />
      </div>
      {Object.entries(Overlays).map(([key, View]) => (
        <View key={key} />
      ))}
    </div>
  );
}
