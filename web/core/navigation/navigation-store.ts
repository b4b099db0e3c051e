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
  /** Back to where a fresh start opens: the default section, no pages. */
  reset(): void;
}

const START_SECTION: SectionId = 'rooms';

export const createNavigationStore = (): Store<NavigationState> =>
  defineStore<NavigationState>((set, get) => ({
    section: START_SECTION,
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
    reset: () => set({ section: START_SECTION, stack: [], direction: 'none' }),
  }));

/** Who is signed in, as far as navigation cares. */
export interface SignedInUser {
  getState(): { user: { id: string } | null };
  subscribe(listener: (s: { user: { id: string } | null }) => void): () => void;
}

/**
 * Someone else signing in starts on the default section instead of the previous user's place. The
 * placeholder of a restored session (`cached`) is not a person yet; the same user signing back in keeps
 * where they were.
 */
export function startAfreshForAnotherUser(
  session: SignedInUser,
  navigation: Store<NavigationState>,
): () => void {
  const person = (id: string | undefined) => (id && id !== 'cached' ? id : null);
  let last = person(session.getState().user?.id);
  return session.subscribe((s) => {
    const id = person(s.user?.id);
    if (!id || id === last) return;
    if (last !== null) navigation.getState().reset();
    last = id;
  });
}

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
