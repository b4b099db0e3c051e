// The settings section in the frame.
import { registerSectionView } from '../plug-in';
import { SettingsSection } from './settings-section';

export function register(): void {
  registerSectionView('settings', SettingsSection);
}
