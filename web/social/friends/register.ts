// The friends feature plugged into the application: the «Друзья» section and the «Добавить друзей»
// page, each loaded when first shown.
import { registerPageView, registerSectionView } from '../../core/plug-in';
import { lazyView } from '../../kit/lazy-view';
import { once } from '../../kit/once';

export const register = once(() => {
  registerSectionView(
    'friends',
    lazyView(() => import('./friends-section').then((m) => m.FriendsSection)),
  );
  registerPageView(
    'addFriends',
    lazyView(() => import('./add-friends-page').then((m) => m.AddFriendsPage)),
  );
});
