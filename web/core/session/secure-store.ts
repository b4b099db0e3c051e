// Secrets: the OS credential store through the shell, local storage under `zeyo.secure.` in a browser.
import { platform, type Secrets } from '../platform';

/** The secrets of whichever platform this page runs on. */
export const SecureStore: Secrets = {
  get: (key) => platform().secrets.get(key),
  set: (key, value) => platform().secrets.set(key, value),
  delete: (key) => platform().secrets.delete(key),
};
