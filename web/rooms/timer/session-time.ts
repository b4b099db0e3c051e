// When the host's session starts. Everything here is on the clock the caller passes: the menu gives
// the service clock, so a computer whose own clock is off still plans the same moment as the others.

/** "Отсчёт сейчас" starts this far ahead, enough for everyone to see 3·2·1. */
export const START_NOW_AHEAD_MS = 3400;
/** A session closer than this is taken as meant for the next day. */
export const NEXT_DAY_BELOW_MS = 5000;
/** Only a countdown further ahead than this can still be called off. */
export const CANCEL_ABOVE_MS = 4000;
/** The time field starts this far from now. */
export const FIELD_AHEAD_MS = 30 * 60_000;

const FIELD = /^(\d{1,2}):(\d{2})$/;

/** Hours and minutes as typed ("9:05", "21:30"), or null when the field does not read as a time. */
export function parseClockField(text: string): { hours: number; minutes: number } | null {
  const m = FIELD.exec(text.trim());
  if (!m) return null;
  const hours = Number(m[1]);
  const minutes = Number(m[2]);
  return hours < 24 && minutes < 60 ? { hours, minutes } : null;
}

/**
 * The session's start: today at that local time with zero seconds, or the same time tomorrow when
 * today's would be less than 5 s ahead of `now`.
 */
export function sessionTarget(hours: number, minutes: number, now: number): number {
  const day = new Date(now);
  day.setHours(hours, minutes, 0, 0);
  // Through the calendar, not + 24 h, so a day with a clock change still gives the same wall time.
  if (day.getTime() - now < NEXT_DAY_BELOW_MS) day.setDate(day.getDate() + 1);
  return day.getTime();
}

const two = (n: number) => String(n).padStart(2, '0');

/** "HH:MM" of a moment in local time. */
export const clockField = (at: number): string => {
  const d = new Date(at);
  return `${two(d.getHours())}:${two(d.getMinutes())}`;
};

/** The countdown the menu offers to call off, or null. */
export const cancellable = (countdownMs: number | null, now: number): number | null =>
  countdownMs !== null && countdownMs - now > CANCEL_ABOVE_MS ? countdownMs : null;

/** "Отсчёт сейчас": the start on the service clock. */
export const startNowTarget = (serverNow: number): number => serverNow + START_NOW_AHEAD_MS;

/**
 * The start of a session typed as this computer's wall time, on the service clock; the countdown's
 * banner turns it back the same way, so everyone sees the time the host typed.
 */
export function plannedStart(field: string, serverNow: number, localNow: number): number | null {
  const t = parseClockField(field);
  if (!t) return null;
  return sessionTarget(t.hours, t.minutes, localNow) + (serverNow - localNow);
}
