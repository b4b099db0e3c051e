// Places in the frame that other features fill in: unread counts, the update button, screens of the
// sections and pages, and cards drawn over the frame.
import type { ComponentType } from 'react';
import { defineStore, type Store } from '../../kit/store';
import type { Page, PageKind, SectionId } from '../navigation/pages';

export interface FrameSlotsState {
  unreadMessages: number;
  unreadNotifications: number;
  updateButton: ComponentType | null;
  /** Drawn over the frame (watch question, update card, evening card). */
  overlays: Record<string, ComponentType>;
  sections: Partial<Record<SectionId, ComponentType>>;
  pages: Partial<Record<PageKind, ComponentType<{ page: Page }>>>;
  /** The room screen, shown instead of every section and page while a room is held. */
  roomScreen: ComponentType | null;
}

export const createFrameSlotsStore = (): Store<FrameSlotsState> =>
  defineStore<FrameSlotsState>(() => ({
    unreadMessages: 0,
    unreadNotifications: 0,
    updateButton: null,
    overlays: {},
    sections: {},
    pages: {},
    roomScreen: null,
  }));

/** What the features put into the page's frame. */
export const FrameSlots = createFrameSlotsStore();

export function registerSectionView(id: SectionId, view: ComponentType): void {
  FrameSlots.setState((s) => ({ sections: { ...s.sections, [id]: view } }));
}

export function registerPageView<K extends PageKind>(
  kind: K,
  view: ComponentType<{ page: Extract<Page, { kind: K }> }>,
): void {
  FrameSlots.setState((s) => ({ pages: { ...s.pages, [kind]: view as ComponentType<{ page: Page }> } }));
}

/** Drawn over the frame under its own key; registering the same key again replaces it. */
export function registerOverlay(key: string, view: ComponentType): void {
  FrameSlots.setState((s) => ({ overlays: { ...s.overlays, [key]: view } }));
}

export function registerUpdateButton(view: ComponentType): void {
  FrameSlots.setState({ updateButton: view });
}

export function registerRoomScreen(view: ComponentType): void {
  FrameSlots.setState({ roomScreen: view });
}

export type FrameTask = () => (() => void) | void;
const frameTasks = new Set<FrameTask>();

/** Work that runs only while the frame is shown (unread polling, flushing answers); the returned
 * function stops it when the frame goes away. */
export function addFrameTask(task: FrameTask): () => void {
  frameTasks.add(task);
  return () => frameTasks.delete(task);
}

export function startFrameTasks(): () => void {
  const stops = [...frameTasks].map((task) => {
    try {
      return task();
    } catch (e) {
      console.warn('frame task', e);
      return undefined;
    }
  });
  return () => stops.forEach((stop) => stop?.());
}
