// Privacy plugged into settings: the page «Конфиденциальность» and the data card of the account page.
import { registerCard, registerSettingsPage } from '../../core/plug-in';
import { lazyView } from '../../kit/lazy-view';
import { once } from '../../kit/once';

export const register = once(() => {
  registerSettingsPage(
    'privacy',
    lazyView(() => import('./privacy-page').then((m) => m.SettingsPrivacyPage)),
  );
  registerCard(
    'account',
    'data',
    lazyView(() => import('./data-card').then((m) => m.AccountDataCard)),
    10,
  );
});
