// The session's part of the frame: the notice of a sign-in that could not be stored.
import { registerOverlay } from '../plug-in';
import { UnsavedNotice } from './unsaved-notice';

export function register(): void {
  registerOverlay('session-unsaved', UnsavedNotice);
}
