// The emoji the product itself offers. Anything else that arrives from another client is dropped
// before it reaches the screen.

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
