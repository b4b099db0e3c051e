// The home section plugged into the frame, loaded when first shown.
import { registerSectionView } from '../../core/plug-in';
import { lazyView } from '../../kit/lazy-view';
import { once } from '../../kit/once';

export const register = once(() => {
  registerSectionView(
    'home',
    lazyView(() => import('./home-section').then((m) => m.HomeSection)),
  );
});
