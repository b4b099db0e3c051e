// The session's part of the frame: the notice of a sign-in that could not be stored, and a fresh start
// of the navigation when another user signs in.
import { NavigationStore, startAfreshForAnotherUser } from '../navigation/navigation-store';
import { registerOverlay } from '../plug-in';
import { SessionStore } from './session-store';
import { UnsavedNotice } from './unsaved-notice';

export function register(): void {
  registerOverlay('session-unsaved', UnsavedNotice);
  startAfreshForAnotherUser(SessionStore, NavigationStore);
}
