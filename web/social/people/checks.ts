// What other people put on screen is checked here before any view sees it: text without control or
// direction-override characters and of a sane length, tags of the tag alphabet, pictures only from
// addresses an image may come from, numbers finite, whole and in range.
import { serviceOrigin } from '../../core/config';

type Obj = Record<string, unknown>;
export const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);

// C0/C1 controls, zero-width and bidirectional controls: they hide or reorder what is shown.
const HIDDEN_SET = '[\\u0000-\\u001f\\u007f-\\u009f\\u200b-\\u200f\\u202a-\\u202e\\u2060-\\u2069\\ufeff]';
const HIDDEN = new RegExp(HIDDEN_SET, 'g');
const HAS_HIDDEN = new RegExp(HIDDEN_SET);

/** Visible text: a string with hidden characters removed, white space collapsed, at most `max` characters. */
export function cleanText(v: unknown, max: number): string | null {
  if (typeof v !== 'string') return null;
  const text = v.replace(HIDDEN, '').replace(/\s+/g, ' ').trim();
  if (!text) return '';
  const chars = Array.from(text);
  return chars.length > max ? chars.slice(0, max).join('').trimEnd() + '…' : text;
}

/** A tag as the service issues them: letters, digits, `_` and `.`; anything else is not shown. */
export function cleanTag(v: unknown): string | null {
  if (typeof v !== 'string') return null;
  const tag = v.trim().replace(/^@/, '');
  return /^[\p{L}\p{N}_.]{1,32}$/u.test(tag) ? tag : null;
}

/** An identifier: a non-empty string without hidden characters, or a whole number. */
export function cleanId(v: unknown): string | null {
  if (typeof v === 'number') return Number.isSafeInteger(v) ? String(v) : null;
  return typeof v === 'string' && v && v.length <= 128 && !HAS_HIDDEN.test(v) ? v : null;
}

/** A whole number in [min, max], else null. */
export function wholeIn(v: unknown, min: number, max: number): number | null {
  return typeof v === 'number' && Number.isSafeInteger(v) && v >= min && v <= max ? v : null;
}

// Paths of the service's own picture routes (uploads, avatar sets, the image proxy).
const OWN_PICTURE_PATH = /^\/(zeyo-media|zeyo-avatars|zeyo-api\/tmdb\/image)\//;

/**
 * A picture address that may go into an image: the service's own picture routes (a bare path is taken
 * relative to the service), or an absolute http(s) address; anything else is dropped.
 */
export function pictureUrl(v: unknown): string | null {
  if (typeof v !== 'string' || !v || v.length > 2048) return null;
  if (v.startsWith('/') && !v.startsWith('//')) {
    return OWN_PICTURE_PATH.test(v) ? serviceOrigin() + v : null;
  }
  try {
    const u = new URL(v);
    return u.protocol === 'https:' || u.protocol === 'http:' ? u.href : null;
  } catch {
    return null;
  }
}

/** A list answer: anything but a list is unreadable (null); items that fail `parse` are left out. */
export function listOf<T>(v: unknown, parse: (item: unknown) => T | null): T[] | null {
  if (!Array.isArray(v)) return null;
  const out: T[] = [];
  for (const item of v) {
    const parsed = parse(item);
    if (parsed !== null) out.push(parsed);
  }
  return out;
}
