// What goes into the playlist for a pasted link or a video chosen in the shell's picker.
import {
  deriveTitle,
  detectSourceType,
  normaliseLink,
  parseWebLink,
  youtubeThumbnail,
} from '../players/links';
import type { NewQueueItem } from './records';

const TITLE_MAX = 100;

/** The playlist item for a link, or null when the text is no web address. A given title (the
 * picker's) wins over the one the address suggests. */
export function queueItemFor(text: string, title?: string | null): NewQueueItem | null {
  const url = parseWebLink(text);
  if (!url) return null;
  const type = detectSourceType(url.href);
  const given = [...(title?.trim() ?? '')].slice(0, TITLE_MAX).join('');
  return {
    title: given || deriveTitle(url, type, TITLE_MAX),
    source_type: type,
    source_value: normaliseLink(text, type),
    thumbnail_url: type === 'youtube_video' ? youtubeThumbnail(url) : null,
  };
}
