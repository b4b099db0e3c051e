// Pure rules of account fields: names, tags, e-mail and birth dates.
import { checkDisplayName, foldLookAlikes, type NameCheck } from '../validators.ts';

/** Field rules shared by sign-up on the identity page and the profile calls. */

export const NAME_MIN = 2;
export const NAME_MAX = 20;
export const TAG_MIN = 3;
export const TAG_MAX = 20;
/**
 * A tag as a reader sees it, look-alikes of other scripts folded: "аnya" with a Cyrillic "а" is
 * "anya", and two tags with one key are one tag.
 */
export const tagKey = (tag: string): string => foldLookAlikes(tag);

const RESERVED_TAGS = new Set(
  ['admin', 'administrator', 'support', 'moderator', 'system', 'zeyo', 'kinolad'].map(tagKey),
);

export const NAME_RULE = `Ник — от ${NAME_MIN} до ${NAME_MAX} символов.`;
export const SIGN_UP_NAME_RULE = `Имя — от ${NAME_MIN} до ${NAME_MAX} символов.`;

/** An account's name; `rule` is the sentence for a name of the wrong length. */
export const checkAccountName = (raw: string, rule = NAME_RULE): NameCheck =>
  checkDisplayName(raw, { min: NAME_MIN, max: NAME_MAX, rule });

export type TagCheck = { ok: true; tag: string } | { ok: false; reason: string };

/** A tag is lower-case letters, digits, "_" and "."; a leading "@" is not part of it. */
export function checkTagSyntax(raw: string): TagCheck {
  const tag = raw.trim().replace(/^@/, '').toLowerCase();
  if (!new RegExp(`^[\\p{L}\\p{N}_.]{${TAG_MIN},${TAG_MAX}}$`, 'u').test(tag)) {
    return { ok: false, reason: `Тег — от ${TAG_MIN} до ${TAG_MAX} символов: буквы, цифры, «_» и «.».` };
  }
  if (RESERVED_TAGS.has(tagKey(tag))) return { ok: false, reason: 'Этот тег зарезервирован.' };
  return { ok: true, tag };
}

export const TAG_TAKEN = 'Этот тег уже занят.';

export type DateCheck = { ok: true; date: string } | { ok: false; reason: string };

/** YYYY-MM-DD, a real calendar date from 1900 on, at least eight years before today. */
export function checkBirthDate(raw: string, today: Date): DateCheck {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(raw);
  const bad: DateCheck = { ok: false, reason: 'Проверьте дату рождения: такой даты нет.' };
  if (!m) return bad;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(Date.UTC(y, mo - 1, d));
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return bad;
  if (y < 1900) return bad;
  const limit = Date.UTC(today.getUTCFullYear() - 8, today.getUTCMonth(), today.getUTCDate());
  if (date.getTime() > limit)
    return { ok: false, reason: 'Проверьте дату: «Кинолад» можно пользоваться с 8 лет.' };
  return { ok: true, date: raw };
}

/** Lower-cased address, or null when it does not look like one. */
export function cleanEmail(raw: string): string | null {
  const email = raw.trim().toLowerCase();
  return email.length <= 254 && /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) ? email : null;
}
