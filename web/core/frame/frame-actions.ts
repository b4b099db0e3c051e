// Moves inside the frame that may first have to take the user out of a room.
import { askConfirm } from '../../kit/confirm-dialog';
import { NavigationStore } from '../navigation/navigation-store';
import { type Page, type SectionId, pageTitle, sectionTitle } from '../navigation/pages';
import { FrameUi } from './frame-ui';
import { roomPort } from './room-port';

/** "Выйти из комнаты?"; on "Выйти" runs the leave flow and then `after`. */
export async function askLeave(target: string, after: () => void, text?: string): Promise<boolean> {
  const ok = await askConfirm({
    title: 'Выйти из комнаты?',
    text: text ?? `Чтобы открыть «${target}», нужно выйти из комнаты.`,
    confirmLabel: 'Выйти',
    cancelLabel: 'Отменить',
    destructive: true,
  });
  if (ok) roomPort().leaveFlow(after);
  return ok;
}

export function chooseSection(id: SectionId): void {
  FrameUi.setState({ sidebarOpen: false });
  const select = () => NavigationStore.getState().selectSection(id);
  if (roomPort().current().room) void askLeave(sectionTitle(id), select);
  else select();
}

export function openPage(page: Page): void {
  const push = () => NavigationStore.getState().push(page);
  if (roomPort().current().room) void askLeave(pageTitle(page), push);
  else push();
}

/** Pops a page, or starts leaving the room on an empty stack; false when there was nothing to do. */
export function goBack(): boolean {
  if (NavigationStore.getState().pop()) return true;
  if (roomPort().current().room) {
    roomPort().leaveFlow();
    return true;
  }
  return false;
}
