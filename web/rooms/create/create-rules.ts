// The create page's reading of the video link and its name-following rule, apart from the screen.
import type { SourceType } from '../types';
import {
  buildEmbed,
  deriveTitle,
  detectSourceType,
  normaliseLink,
  parseWebLink,
  sourceLabel,
} from '../players/links';
import { systemTexts } from '../../core/platform/system-names';

export const NAME_MAX = 100;
export const DESCRIPTION_MAX = 280;

export type SourceChip = 'direct_url' | 'youtube_video' | 'vk_video' | 'rutube_video';

export const SOURCE_CHIPS: readonly { id: SourceChip; label: string; placeholder: string }[] = [
  { id: 'direct_url', label: 'Ссылка', placeholder: 'Вставьте ссылку на видео' },
  { id: 'youtube_video', label: 'YouTube', placeholder: 'Вставьте ссылку на YouTube' },
  { id: 'vk_video', label: 'VK Видео', placeholder: 'Вставьте ссылку на ролик VK Видео' },
  { id: 'rutube_video', label: 'Rutube', placeholder: 'Вставьте ссылку на ролик Rutube' },
];

export const isSourceChip = (type: string): type is SourceChip => SOURCE_CHIPS.some((c) => c.id === type);

/** A video chosen in the shell's media picker. */
export interface PickedVideo {
  url: string;
  title: string;
}

export interface LinkReading {
  type: SourceType;
  /** The form stored in the room. */
  link: string;
  title: string;
  /** Whether an embedded player can be built for it (otherwise only the page's own video element plays it). */
  embeddable: boolean;
}

export const BAD_LINK = 'Нужна полная ссылка на видео — вместе с https://';
export const PICKED = ' — видео выбрано';
export const NO_PLAYER_HERE = systemTexts().noPlayerHere;

export const cut = (text: string, max: number): string => [...text].slice(0, max).join('');
export const charCount = (text: string): number => [...text].length;

/** What a typed link gives, or null when it is no web address. */
export function readVideoLink(text: string, picked: PickedVideo | null): LinkReading | null {
  const url = parseWebLink(text);
  if (!url) return null;
  const type = detectSourceType(text);
  const link = normaliseLink(text, type);
  const pickedTitle = picked && picked.url === text ? picked.title.trim() : '';
  return {
    type,
    link,
    title: pickedTitle ? cut(pickedTitle, NAME_MAX) : deriveTitle(url, type, NAME_MAX),
    embeddable: buildEmbed(link) !== null,
  };
}

export const badgeText = (r: LinkReading): string =>
  sourceLabel(r.type) + (r.embeddable ? PICKED : NO_PLAYER_HERE);

/** The room name after a new link: the link's title unless the user has written a name of their own. */
export function followName(name: string, previousTitle: string | null, title: string): string {
  return name.trim() === '' || name === previousTitle ? title : name;
}
