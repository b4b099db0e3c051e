// The profile feature plugged into the application: another person's page, loaded when first shown.
import { registerPageView } from '../../core/plug-in';
import { lazyView } from '../../kit/lazy-view';
import { once } from '../../kit/once';

export const register = once(() => {
  registerPageView(
    'profile',
    lazyView(() => import('./profile-page').then((m) => m.ProfilePage)),
  );
});
