export {
  VkSessionStore,
  onMediaPicked,
  openMediaPicker,
  openVkLogin,
  startVkSession,
  type PickedMedia,
  type PickerSite,
} from './vk-session';
export { VkCard } from './vk-card';
