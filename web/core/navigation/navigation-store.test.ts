import { beforeEach, describe, expect, it } from 'vitest';
import { defineStore } from '../../kit/store';
import { createNavigationStore, navigationTitle, startAfreshForAnotherUser } from './navigation-store';
import { type Page, pageTitle, sectionTitle } from './pages';

let NavigationStore = createNavigationStore();
const reset = () => {
  NavigationStore = createNavigationStore();
};

describe('NavigationStore', () => {
  beforeEach(reset);

  it('starts on rooms and moves through push, pop and section changes', () => {
    const nav = NavigationStore.getState();
    expect(NavigationStore.getState()).toMatchObject({ section: 'rooms', stack: [], direction: 'none' });

    nav.push({ kind: 'search' });
    nav.push({ kind: 'film', id: 7, title: 'Сталкер' });
    expect(NavigationStore.getState().direction).toBe('push');
    expect(navigationTitle(NavigationStore.getState())).toBe('Сталкер');

    expect(nav.pop()).toBe(true);
    expect(NavigationStore.getState()).toMatchObject({ stack: [{ kind: 'search' }], direction: 'pop' });

    nav.selectSection('settings');
    expect(NavigationStore.getState()).toMatchObject({ section: 'settings', stack: [], direction: 'none' });
    expect(navigationTitle(NavigationStore.getState())).toBe('Настройки');
  });

  it('pop on an empty stack answers false and changes nothing', () => {
    NavigationStore.setState({ direction: 'push' });
    expect(NavigationStore.getState().pop()).toBe(false);
    expect(NavigationStore.getState().direction).toBe('push');
  });

  it.each<[Page, string]>([
    [{ kind: 'createRoom', name: 'x' }, 'Создать комнату'],
    [{ kind: 'group', id: 'g', name: 'Киноклуб' }, 'Киноклуб'],
    [{ kind: 'createPost', groupName: 'Киноклуб' }, 'Пост в «Киноклуб»'],
    [{ kind: 'createPost' }, 'Новый пост'],
    [{ kind: 'profile', id: 'u', name: 'Аня' }, 'Аня'],
    [{ kind: 'profile', id: 'u' }, 'Профиль'],
    [{ kind: 'discoverPair', id: 's' }, 'Свайпаем вместе'],
    [{ kind: 'tierBoard', userId: 'u', key: 'k' }, 'Тир-лист'],
  ])('titles %j as %s', (page, title) => {
    expect(pageTitle(page)).toBe(title);
  });

  it('falls back to the brand for an unknown section id', () => {
    expect(sectionTitle('groups')).toBe('Группы');
    expect(sectionTitle('nowhere')).toBe('Кинолад');
  });
});

describe('another user signing in', () => {
  it('starts on the default section; the same user coming back keeps the place', () => {
    const nav = createNavigationStore();
    const session = defineStore<{ user: { id: string } | null }>(() => ({ user: { id: 'cached' } }));
    const stop = startAfreshForAnotherUser(session, nav);
    const away = () => {
      nav.getState().selectSection('settings');
      nav.getState().push({ kind: 'search' });
    };
    const at = () => [nav.getState().section, nav.getState().stack.length];

    session.setState({ user: { id: 'anya' } }); // the restored session's real user
    away();
    session.setState({ user: null });
    session.setState({ user: { id: 'anya' } });
    expect(at()).toEqual(['settings', 1]);

    session.setState({ user: null });
    session.setState({ user: { id: 'mark' } });
    expect(at()).toEqual(['rooms', 0]);

    stop();
    away();
    session.setState({ user: { id: 'liza' } });
    expect(at()).toEqual(['settings', 1]);
  });
});
