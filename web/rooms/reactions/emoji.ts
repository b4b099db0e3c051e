// The emoji the product itself offers, and which emoji of other clients (whose pickers offer more)
// are shown: any single emoji, never other text.

/** The reaction bar over the video, in order. */
export const TIMED_REACTION_EMOJI = ['❤️', '😂', '🔥', '👏', '😮', '😍', '💯', '🎉'] as const;

/** The message menu; the first three also sit beside each message. */
export const MESSAGE_REACTION_EMOJI = ['❤️', '😂', '🔥', '😮', '😢', '👍'] as const;

// Clients differ in whether they add the emoji presentation selector (U+FE0F), so it is ignored.
const bare = (s: string) => s.replace(/\uFE0F/g, '');

/** The product's own spelling of `raw` when it is one of `set`, else null. */
export function productEmoji(set: readonly string[], raw: string): string | null {
  const b = bare(raw);
  return set.find((e) => bare(e) === b) ?? null;
}

const REGIONAL_PAIR = /^[\u{1F1E6}-\u{1F1FF}]{2}$/u;
const KEYCAP = /^[0-9#*]\uFE0F?\u20E3$/u;

/**
 * A reaction's emoji as it is shown: the product's own spelling when it is one of `set`, else any
 * other single emoji (a pictograph with its modifiers and joins, a flag, a keycap), else null.
 */
export function reactionEmoji(set: readonly string[], raw: string): string | null {
  const own = productEmoji(set, raw);
  if (own !== null) return own;
  if (raw === '' || raw.length > GRAPHEME_MAX_UNITS || raw.trim() !== raw) return null;
  if (single(raw) === null) return null;
  return PICTOGRAPHIC.test(raw) || REGIONAL_PAIR.test(raw) || KEYCAP.test(raw) ? raw : null;
}

/** Longer than this, no text is a single grapheme anyone types (the longest emoji are ~11 units). */
const GRAPHEME_MAX_UNITS = 32;
const PICTOGRAPHIC = /^\p{Extended_Pictographic}/u;

/** A plain text that is one pictographic grapheme once trimmed (shown large). */
export function isEmojiOnly(text: string): boolean {
  const t = text.trim();
  // Cheap checks first: the fold asks this of every message. Below U+2000 only © and ® are pictographic.
  const c = t.charCodeAt(0);
  if (t === '' || t.length > GRAPHEME_MAX_UNITS || (c < 0x2000 && c !== 0xa9 && c !== 0xae)) return false;
  if (!PICTOGRAPHIC.test(t)) return false;
  const only = single(t);
  return only !== null && PICTOGRAPHIC.test(only);
}

let segmenter: Intl.Segmenter | null = null;

/** The one grapheme `t` consists of (code point where graphemes cannot be told), else null. */
function single(t: string): string | null {
  // Lazily, so that a long text costs two steps, not a full split.
  const units: Iterator<{ segment: string } | string> =
    typeof Intl.Segmenter === 'function'
      ? (segmenter ??= new Intl.Segmenter('ru', { granularity: 'grapheme' })).segment(t)[Symbol.iterator]()
      : t[Symbol.iterator]();
  const first = units.next();
  if (first.done || !units.next().done) return null;
  return typeof first.value === 'string' ? first.value : first.value.segment;
}
