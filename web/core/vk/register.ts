// VK Video: the settings card, and the shell's sign-in followed from the start.
import { addStartTask, registerSettingsPage } from '../plug-in';
import { VkCard } from './vk-card';
import { startVkSession } from './vk-session';

export function register(): void {
  registerSettingsPage('playback', VkCard);
  addStartTask(startVkSession);
}
