// Where a press on a person leads: the user's own profile section, or another person's profile page.
import { NavigationStore, type NavigationState } from '../../core/navigation/navigation-store';
import { SessionStore } from '../../core/session';
import { displayName } from '../../kit/format';
import type { Store } from '../../kit/store';
import type { UserSummary } from './types';

export interface ProfileWays {
  me: () => string | null;
  navigation: Pick<Store<NavigationState>, 'getState'>;
}

const appWays: ProfileWays = {
  me: () => SessionStore.getState().user?.id ?? null,
  navigation: NavigationStore,
};

export function openProfile(user: Pick<UserSummary, 'id' | 'name' | 'username'>, ways = appWays): void {
  const nav = ways.navigation.getState();
  if (user.id === ways.me()) nav.selectSection('profile');
  else nav.push({ kind: 'profile', id: user.id, name: displayName(user) });
}
