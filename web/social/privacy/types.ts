// The privacy record and the activity wipe's counts as the service sends them, checked before use.
import { isObj, wholeIn } from '../people';

export type DmAudience = 'all' | 'friends' | 'none';
export type ContentKind = 'movies' | 'series' | 'cartoons' | 'anime';

export const DM_CHOICES: readonly (readonly [DmAudience, string])[] = [
  ['all', 'Все'],
  ['friends', 'Только друзья'],
  ['none', 'Никто'],
];

/** Value, chip label and the chip's tooltip. */
export const CONTENT_KINDS: readonly (readonly [ContentKind, string, string])[] = [
  ['movies', 'Фильмы', 'Полнометражное кино и короткий метр'],
  ['series', 'Сериалы', 'Сериалы и мини-сериалы'],
  ['cartoons', 'Мультфильмы', 'Анимационные фильмы и сериалы'],
  ['anime', 'Аниме', 'Японская анимация'],
];

export interface Privacy {
  /** Null when the service answered a choice this client does not know: none is shown as chosen. */
  privacy_dm: DmAudience | null;
  /** Not edited here; sent back as it came with every change of `privacy_dm` (null: not known). */
  privacy_invite: string | null;
  content_prefs: ContentKind[];
  show_activity: boolean;
}

/** The fields this page changes. */
export type PrivacyChange = Partial<Pick<Privacy, 'privacy_dm' | 'content_prefs' | 'show_activity'>>;

function dmAudience(v: unknown): DmAudience | null {
  // An older answer meaning friends.
  if (v === 'following') return 'friends';
  return v === 'all' || v === 'friends' || v === 'none' ? v : null;
}

const AUDIENCE_WORD = /^[a-z_]{1,32}$/;

/** The record; anything but an object is unreadable (null), odd fields fall back to nothing chosen. */
export function parsePrivacy(v: unknown): Privacy | null {
  if (!isObj(v)) return null;
  const kinds = Array.isArray(v.content_prefs) ? v.content_prefs : [];
  return {
    privacy_dm: dmAudience(v.privacy_dm),
    privacy_invite:
      typeof v.privacy_invite === 'string' && AUDIENCE_WORD.test(v.privacy_invite) ? v.privacy_invite : null,
    content_prefs: CONTENT_KINDS.map(([k]) => k).filter((k) => kinds.includes(k)),
    // The service's default is to show it.
    show_activity: v.show_activity !== false,
  };
}

export const WIPE_KINDS = [
  'posts',
  'comments',
  'ratings',
  'rooms',
  'room_messages',
  'reactions',
  'watch_sessions',
] as const;

export type WipeCounts = Record<(typeof WIPE_KINDS)[number], number>;

// More than anyone could have; a larger or odd count is taken as none.
const COUNT_MAX = 1e9;

/** What the wipe took away; unreadable counts are 0, an answer that is not an object is null. */
export function parseWipeCounts(v: unknown): WipeCounts | null {
  if (!isObj(v)) return null;
  return Object.fromEntries(WIPE_KINDS.map((k) => [k, wholeIn(v[k], 0, COUNT_MAX) ?? 0])) as WipeCounts;
}
