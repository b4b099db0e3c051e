// The evening card as this page looks for it: through the service, remembered in local storage.
import { localArea } from '../../kit/local-store';
import { RoomApi } from '../api';
import { createEveningStore } from './evening-store';

export const EveningStore = createEveningStore({
  latest: () => RoomApi.latestEvening(),
  picture: (id) => RoomApi.eveningCard(id),
  storage: localArea,
  now: () => Date.now(),
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  objectUrl: (b) => URL.createObjectURL(b),
  revoke: (url) => URL.revokeObjectURL(url),
});
