// The settings section in the frame, loaded when first opened.
import { lazyView } from '../../kit/lazy-view';
import { registerSectionView } from '../plug-in';

export function register(): void {
  registerSectionView(
    'settings',
    lazyView(() => import('./settings-section').then((m) => m.SettingsSection)),
  );
}
