import { topPage, useNavigation } from '../navigation/navigation-store';
import { FrameSlots } from './frame-slots';
import { roomPort } from './room-port';
import { PageSoon, SectionSoon } from './placeholder';

function Body() {
  const section = useNavigation((s) => s.section);
  const page = useNavigation(topPage);
  const inRoom = roomPort().use((s) => s.room !== null);
  const RoomScreen = FrameSlots((s) => s.roomScreen);
  const SectionView = FrameSlots((s) => s.sections[section]);
  const PageView = FrameSlots((s) => (page ? s.pages[page.kind] : undefined));
  if (inRoom && RoomScreen) return <RoomScreen />;
  if (page) return PageView ? <PageView page={page} /> : <PageSoon kind={page.kind} />;
  return SectionView ? <SectionView /> : <SectionSoon id={section} />;
}

/** Rebuilt on a new section, stack depth or room presence, sliding by the direction of the move. */
export function Content() {
  const section = useNavigation((s) => s.section);
  const depth = useNavigation((s) => s.stack.length);
  const direction = useNavigation((s) => s.direction);
  const inRoom = roomPort().use((s) => s.room !== null);
  const key = `${section}:${depth}:${inRoom ? 'room' : ''}`;
  return (
    <main className="frame-content" id="frame-content">
      <div key={key} className={`frame-content__view frame-content__view--${direction}`}>
        <Body />
      </div>
    </main>
  );
}
