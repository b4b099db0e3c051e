// The update controls in the frame and the settings, and the checks at start, where the platform
// has an updater.
import { platform } from '../platform';
import { addStartTask, registerOverlay, registerUpdateButton, registerUpdatesRow } from '../plug-in';
import { UpdateButton, UpdateCard, UpdatesRow } from './update-ui';
import { UpdatesStore } from './updates';

export function register(): void {
  if (!platform().updater) return;
  registerUpdateButton(UpdateButton);
  registerOverlay('update', UpdateCard);
  registerUpdatesRow(UpdatesRow);
  addStartTask(() => void UpdatesStore.getState().startChecks());
}
