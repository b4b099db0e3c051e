// Which site page can be chosen, and the video's name without the site's decorations.
import { RUTUBE_DOMAIN, VK_ALL_DOMAINS, hostWithin } from '../core/vk/sites';

export type PickerSite = 'vk' | 'rutube';

export const SITE_NAMES: Record<PickerSite, string> = { vk: 'VK Видео', rutube: 'Rutube' };

export function siteFromQuery(search: string): PickerSite {
  return new URLSearchParams(search).get('site') === 'rutube' ? 'rutube' : 'vk';
}

const RUTUBE_VIDEO = /^\/video\/(?:private\/)?[0-9a-f]{32}\/?$/i;
const VK_MARK = /(?:video|clip)(-?\d+)_(\d+)/;

// A stray '%' (a search for "100%") makes decodeURIComponent throw; the raw text still carries any mark.
function decodedOrRaw(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** Owner and video of a VK video address: video_ext.php?oid=&id=, or a video/clip mark anywhere in it. */
export function vkVideoIds(address: string): { owner: string; id: string } | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.pathname.endsWith('/video_ext.php')) {
    const owner = url.searchParams.get('oid');
    const id = url.searchParams.get('id');
    if (owner && id && /^-?\d+$/.test(owner) && /^\d+$/.test(id)) return { owner, id };
  }
  const mark = VK_MARK.exec(decodedOrRaw(url.pathname + url.search + url.hash));
  return mark ? { owner: mark[1], id: mark[2] } : null;
}

export function isPickableVideoPage(address: string): boolean {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return false;
  const host = url.hostname.toLowerCase();
  if (hostWithin(host, RUTUBE_DOMAIN)) return RUTUBE_VIDEO.test(url.pathname);
  if (VK_ALL_DOMAINS.some((d) => hostWithin(host, d))) return vkVideoIds(address) !== null;
  return false;
}

const SUFFIXES = [
  ' - смотреть',
  ' — смотреть',
  ' – смотреть',
  ' | VK Видео',
  ' — VK Видео',
  ' | ВКонтакте',
  ' | VK',
  ' | RUTUBE',
  ' — RUTUBE',
];
const BARE_NAMES = ['vk видео', 'vk', 'вконтакте', 'rutube'];

export function cleanVideoTitle(title: string): string | null {
  let text = title.trim();
  for (const suffix of SUFFIXES) {
    const at = text.toLowerCase().indexOf(suffix.toLowerCase());
    if (at >= 0) text = text.slice(0, at);
  }
  text = text.trim();
  if (!text || BARE_NAMES.includes(text.toLowerCase())) return null;
  return text;
}
