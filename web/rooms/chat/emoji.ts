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

/** A plain text that is one pictographic grapheme once trimmed (shown large). */
export function isEmojiOnly(text: string): boolean {
  const t = text.trim();
  if (!t || t.length > 64) return false;
  const first = graphemes(t);
  return first !== null && /^\p{Extended_Pictographic}/u.test(first);
}

/** The single grapheme `t` consists of, or null when there are more. */
function graphemes(t: string): string | null {
  if (typeof Intl !== 'undefined' && 'Segmenter' in Intl) {
    const parts = [...new Intl.Segmenter('ru', { granularity: 'grapheme' }).segment(t)];
    return parts.length === 1 ? parts[0].segment : null;
  }
  const points = Array.from(t);
  return points.length === 1 ? points[0] : null;
}
