// Watch moods plugged into the application: their card on the home section.
import { registerCard } from '../../core/plug-in';
import { lazyView } from '../../kit/lazy-view';
import { once } from '../../kit/once';
import { HOME_CARD_ORDER } from '../home';

export const register = once(() => {
  registerCard(
    'home',
    'moods',
    lazyView(() => import('./mood-card').then((m) => m.HomeMoodCard)),
    HOME_CARD_ORDER.moods,
  );
});
