// The video sites the VK features know. VK's social-network domains come first, then VK Video's.
export const VK_VIDEO_ORIGIN = 'https://vkvideo.ru';
export const VK_ALL_DOMAINS: readonly string[] = ['vk.com', 'vk.ru', 'vkvideo.ru', 'vkvideo.com'];
export const RUTUBE_DOMAIN = 'rutube.ru';

/** True when the host is the domain itself or one of its subdomains. */
export function hostWithin(host: string, domain: string): boolean {
  return host === domain || host.endsWith(`.${domain}`);
}
