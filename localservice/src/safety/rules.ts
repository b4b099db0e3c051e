// Pure decisions of safety: what may be reported, and the refusals people get.

export const REPORT_TARGETS = ['post', 'comment', 'rating', 'dm_message', 'profile', 'room'] as const;
export type ReportTarget = (typeof REPORT_TARGETS)[number];

export const REASON_MAX = 500;

export const NO_SELF_BLOCK = 'Себя заблокировать нельзя.';
export const NO_SUCH_USER = 'Нет такого пользователя.';

/** A reason as stored: trimmed, empty meaning none. */
export const cleanReason = (r: string | null | undefined): string | null => r?.trim() || null;

/** The refusal for reporting one's own thing, by its kind. */
export const OWN_THING: Partial<Record<ReportTarget, string>> = {
  room: 'На свою комнату пожаловаться нельзя.',
  profile: 'На свой профиль пожаловаться нельзя.',
  rating: 'На свою оценку пожаловаться нельзя.',
};
