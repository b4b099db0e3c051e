// The room's shared "3·2·1". Targets are service-clock times: a computer whose own clock is off by
// a few seconds still starts with everyone else.
import { formatTime } from '../../kit/format';

export const COUNTDOWN_TICK_MS = 200;
/** A target this far in the past still starts a player that opens late. */
const LATE_START_MS = 2000;
const OVERLAY_FROM_MS = 3900;
const OVERLAY_AFTER_MS = 600;
const HOUR_MS = 3_600_000;

/** The target to announce for a start `seconds` from now. */
export const countdownTarget = (serverNow: number, seconds: number): number =>
  Math.round(serverNow + seconds * 1000);

export const countdownActive = (target: number | null, serverNow: number): target is number =>
  target !== null && target > 0 && target - serverNow > -LATE_START_MS;

export type CountdownFace = { kind: 'overlay'; text: string } | { kind: 'banner'; text: string } | null;

/**
 * What shows over the player with `remainingMs` left: large digits in the last seconds, a banner with
 * the start's local time before that. `localTarget` is the target on this computer's clock.
 */
export function countdownFace(remainingMs: number, localTarget: number): CountdownFace {
  const s = remainingMs;
  if (s > OVERLAY_FROM_MS) {
    const soon = s < HOUR_MS ? ` · через ${Math.ceil(s / 60_000)} мин` : '';
    return { kind: 'banner', text: `Сеанс в ${formatTime(localTarget)}${soon}` };
  }
  if (s > 0) return { kind: 'overlay', text: String(Math.min(3, Math.ceil(s / 1000))) };
  if (s > -OVERLAY_AFTER_MS) return { kind: 'overlay', text: 'Поехали!' };
  return null;
}
