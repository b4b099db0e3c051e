// How a feature plugs into the application. Every feature folder has a `register.ts` whose `register()`
// calls these (and nothing happens on import); `web/main/features.ts` lists the features in one place.
export type Register = () => void;

export { addStartTask, type StartTask } from './frame/start';
export {
  addFrameTask,
  registerOverlay,
  registerPageView,
  registerRoomScreen,
  registerSectionView,
  registerUpdateButton,
  type FrameTask,
} from './frame/frame-slots';
export { CardSlot, registerCard, type CardPlace, type CardProps } from './frame/card-slot';
export { provideRoomPort, type RoomPort, type RoomView } from './frame/room-port';
export { registerSettingsPage, registerUpdatesRow } from './settings/settings-pages';
