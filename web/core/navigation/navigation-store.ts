import { defineStore, type Store } from '../../kit/store';
import { type Page, type SectionId, pageTitle, sectionTitle } from './pages';

export type Direction = 'none' | 'push' | 'pop';

export interface NavigationState {
  section: SectionId;
  stack: Page[];
  direction: Direction;
  selectSection(id: SectionId): void;
  push(page: Page): void;
  /** Removes the top page; false when there was none. */
  pop(): boolean;
}

export const createNavigationStore = (): Store<NavigationState> =>
  defineStore<NavigationState>((set, get) => ({
    section: 'rooms',
    stack: [],
    direction: 'none',
    selectSection: (id) => set({ section: id, stack: [], direction: 'none' }),
    push: (page) => set({ stack: [...get().stack, page], direction: 'push' }),
    pop: () => {
      const { stack } = get();
      if (stack.length === 0) return false;
      set({ stack: stack.slice(0, -1), direction: 'pop' });
      return true;
    },
  }));

export const NavigationStore = createNavigationStore();

export function useNavigation<T>(selector: (s: NavigationState) => T): T {
  return NavigationStore(selector);
}

export function topPage(s: Pick<NavigationState, 'stack'>): Page | undefined {
  return s.stack[s.stack.length - 1];
}

/** The toolbar title outside a room: the top page's title, else the section's. */
export function navigationTitle(s: Pick<NavigationState, 'stack' | 'section'>): string {
  const top = topPage(s);
  return top ? pageTitle(top) : sectionTitle(s.section);
}
