const STEMS = [
  'хуй', 'хуе', 'хуё', 'хуя', 'хуи', 'пизд', 'ебан', 'ебат', 'ебал', 'ебаш',
  'ебуч', 'ебыр', 'ёбан', 'ёбат', 'уебк', 'уёбк', 'заеб', 'заёб', 'долбоеб', 'долбоёб',
  'мудак', 'мудач', 'мудил', 'пидор', 'пидар', 'пидр', 'гандон', 'гондон', 'шлюх', 'залуп',
  'дроч', 'мразь', 'мрази', 'fuck', 'shit', 'bitch', 'cunt', 'asshole', 'faggot', 'dickhead',
]; // prettier-ignore

const W = String.raw`[\p{L}\p{M}]`;
// A whole word holding a stem anywhere, or a word that starts with "бля".
const PATTERN = new RegExp(String.raw`(?<!${W})(?:${W}*(?:${STEMS.join('|')})${W}*|бля${W}*)`, 'giu');

const CACHE_LIMIT = 500;
const cache = new Map<string, string>();

/** Hides swear words behind their first letter and bullets; the text itself is never changed. */
export function maskProfanity(text: string, enabled: boolean): string {
  if (!enabled || !text) return text;
  const hit = cache.get(text);
  if (hit !== undefined) return hit;
  const masked = text.replace(PATTERN, (word) => {
    const chars = Array.from(word);
    return chars[0] + '•'.repeat(Math.max(1, chars.length - 1));
  });
  if (cache.size > CACHE_LIMIT) cache.clear();
  cache.set(text, masked);
  return masked;
}
