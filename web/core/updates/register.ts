// Puts the update controls into the frame and the settings, and the checks into the start, inside the shell.
import { FrameSlots } from '../frame/frame-slots';
import { addStartTask } from '../frame/start';
import { SettingsUi } from '../settings/settings-pages';
import { isDesktop } from '../shell';
import { UpdateButton, UpdateCard, UpdatesRow } from './update-ui';
import { startUpdateChecks } from './updates';

export function registerUpdates(): void {
  if (!isDesktop()) return;
  FrameSlots.setState((s) => ({
    updateButton: UpdateButton,
    overlays: { ...s.overlays, update: UpdateCard },
  }));
  SettingsUi.setState({ updatesRow: UpdatesRow });
  addStartTask(startUpdateChecks);
}
