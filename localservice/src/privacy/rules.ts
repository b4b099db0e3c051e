// Pure decisions of privacy: the choices each setting takes, and what a setting lets others see or do.

/** Who may write to the user or invite them; `following` is an older answer meaning friends. */
export const AUDIENCES = ['all', 'friends', 'none', 'following'] as const;
export type Audience = (typeof AUDIENCES)[number];
export const NOW_WATCHING_AUDIENCES = ['all', 'friends', 'none'] as const;
export type NowWatchingAudience = (typeof NOW_WATCHING_AUDIENCES)[number];
export const CONTENT_KINDS = ['movies', 'series', 'cartoons', 'anime'] as const;
export type ContentKind = (typeof CONTENT_KINDS)[number];

export interface Privacy {
  privacy_dm: Audience;
  privacy_invite: Audience;
  privacy_now_watching: NowWatchingAudience;
  content_prefs: ContentKind[];
  show_activity: boolean;
  show_friends: boolean;
  show_hours: boolean;
  show_taste: boolean;
}

export const DEFAULT_PRIVACY: Privacy = {
  privacy_dm: 'all',
  privacy_invite: 'all',
  privacy_now_watching: 'friends',
  content_prefs: [],
  show_activity: true,
  show_friends: true,
  show_hours: true,
  show_taste: true,
};

/** Whether a setting of this kind lets in someone who is (or is not) the user's friend. */
export function letsIn(audience: Audience | NowWatchingAudience, friend: boolean): boolean {
  if (audience === 'all') return true;
  if (audience === 'none') return false;
  return friend;
}

/** What wiping one's activity takes away, by kind, as the answer counts it. */
export const ACTIVITY_KINDS = [
  'posts',
  'comments',
  'ratings',
  'rooms',
  'room_messages',
  'reactions',
  'watch_sessions',
] as const;
export type ActivityCounts = Record<(typeof ACTIVITY_KINDS)[number], number>;

/** Adds up what each feature took away; a kind no feature keeps counts 0. */
export function sumCounts(parts: readonly Partial<ActivityCounts>[]): ActivityCounts {
  const total = Object.fromEntries(ACTIVITY_KINDS.map((k) => [k, 0])) as ActivityCounts;
  for (const part of parts) for (const k of ACTIVITY_KINDS) total[k] += part[k] ?? 0;
  return total;
}
