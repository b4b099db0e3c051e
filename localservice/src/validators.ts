import { badRequest } from './http-errors.ts';
import { HOST_ROLE_STEM, NOTICE_SENTENCES } from './notices.ts';

// Field rules and schema pieces that more than one feature uses. Feature-only rules stay in the
// feature's rules.ts.

export const ROOM_CODE = /^[A-Za-z0-9_-]{3,16}$/;
export const MEETING_ID = /^[A-Za-z0-9]{12}$/;

/** A room code as typed or linked, upper-cased; anything else is a 400. */
export function roomCode(raw: string): string {
  if (!ROOM_CODE.test(raw)) throw badRequest('Код комнаты — от 3 до 16 латинских букв, цифр, «_» или «-».');
  return raw.toUpperCase();
}

export type NameCheck = { ok: true; name: string } | { ok: false; reason: string };

export interface NameLimits {
  min: number;
  max: number;
  /** Cut a longer name down to `max` instead of refusing it. */
  cut?: boolean;
  /** The sentence for a name outside the limits. */
  rule: string;
}

export const NAME_INVISIBLE = 'Имя не может состоять из одних невидимых символов.';
export const NAME_CONTROL = 'В имени есть невидимые или управляющие символы — уберите их.';
export const NAME_SYSTEM = 'Такое имя можно принять за сообщение сервиса — выберите другое.';

const segmenter = new Intl.Segmenter('ru', { granularity: 'grapheme' });
/** Characters as a reader counts them: an emoji sequence or a flag is one. */
const graphemes = (s: string): string[] => Array.from(segmenter.segment(s), (g) => g.segment);

// Nothing on screen: separators, marks, format characters and the fillers that render as blanks.
const INVISIBLE = /[\p{Z}\p{Mn}\p{Me}\p{Cf}\u115F\u1160\u3164\uFFA0\u2800\u180E]/gu;
// Control characters, lone surrogates, and format characters (direction overrides and isolates,
// zero-width spaces) except the joiners that emoji sequences and some scripts need.
const FORBIDDEN = /[\p{Cc}\p{Cs}]|(?!\u200C|\u200D|[\u{E0020}-\u{E007F}])\p{Cf}/u;

// Letters and digits that look alike across scripts, each folded to one of them, so that "Cиcтeмa"
// typed half in Latin, or a tag "аnya" with a Cyrillic "а", is read as what it looks like.
const LOOK_ALIKES: Record<string, string> = {
  а: 'a',
  в: 'b',
  с: 'c',
  ԁ: 'd',
  е: 'e',
  һ: 'h',
  н: 'h',
  і: 'i',
  ј: 'j',
  к: 'k',
  ӏ: 'l',
  м: 'm',
  о: 'o',
  р: 'p',
  ԛ: 'q',
  ѕ: 's',
  т: 't',
  ԝ: 'w',
  х: 'x',
  у: 'y',
  з: '3',
  '0': 'o',
  α: 'a',
  ε: 'e',
  ι: 'i',
  κ: 'k',
  ν: 'v',
  ο: 'o',
  ρ: 'p',
  τ: 't',
  υ: 'y',
  χ: 'x',
};
const LOOK_ALIKE = new RegExp(`[${Object.keys(LOOK_ALIKES).join('')}]`, 'gu');

/** Lower case with look-alikes folded: what a reader sees, not which letters were typed. */
export const foldLookAlikes = (s: string): string =>
  s
    .normalize('NFKC')
    .toLowerCase()
    .replace(/ё/g, 'е')
    .replace(LOOK_ALIKE, (c) => LOOK_ALIKES[c]);

/** A name reduced to what a reader compares: letters and digits, one case, look-alikes folded. */
const skeleton = (s: string): string => foldLookAlikes(s).replace(/[^\p{L}\p{N}]/gu, '');

// The names the service itself speaks under, and the sentences it posts about people in a room.
const SERVICE_NAMES = new Set(
  [
    'Система',
    'Системное сообщение',
    'Сообщение системы',
    'Кинолад',
    'Zeyo',
    'Администратор',
    'Администрация',
    'Модератор',
    'Модерация',
    'Поддержка',
    'Служба поддержки',
    'System',
    'Admin',
    'Administrator',
    'Moderator',
    'Support',
  ].map(skeleton),
);
const SERVICE_SENTENCES = [...NOTICE_SENTENCES, HOST_ROLE_STEM].map(skeleton);

/** Whether a name could be read as the service talking rather than a person. */
export function posesAsService(name: string): boolean {
  const k = skeleton(name);
  return SERVICE_NAMES.has(k) || SERVICE_SENTENCES.some((s) => k.includes(s));
}

// A name is one line: a line break inside it (of any kind) would draw it as two.
const LINE_BREAK = /[\n\v\f\r\u0085\u2028\u2029]/;

/**
 * A display name: trimmed, inner white space collapsed, counted in characters as a reader sees
 * them. Refused when it hides control or direction characters, shows nothing, or poses as the
 * service; with `cut`, a longer name is shortened on a character boundary.
 */
export function checkDisplayName(raw: string, limits: NameLimits): NameCheck {
  if (LINE_BREAK.test(raw.trim())) return { ok: false, reason: NAME_CONTROL };
  let name = raw.normalize('NFC').replace(/\s+/g, ' ').trim();
  if (name && !name.replace(INVISIBLE, '')) return { ok: false, reason: NAME_INVISIBLE };
  if (FORBIDDEN.test(name)) return { ok: false, reason: NAME_CONTROL };
  let chars = graphemes(name);
  if (limits.cut && chars.length > limits.max) {
    name = chars.slice(0, limits.max).join('').trim();
    chars = graphemes(name);
  }
  if (chars.length < limits.min || chars.length > limits.max) return { ok: false, reason: limits.rule };
  if (name && posesAsService(name)) return { ok: false, reason: NAME_SYSTEM };
  return { ok: true, name };
}

// JSON schema pieces. Path parts are capped generously: the handlers check their form.

const text = (maxLength: number) => ({ type: 'string', maxLength }) as const;

/** Path parameters, each a string up to the given length. */
export function pathParams<K extends string>(fields: Record<K, number>) {
  return {
    type: 'object',
    properties: Object.fromEntries(Object.entries(fields).map(([k, max]) => [k, text(max as number)])),
  } as const;
}

/** A JSON object body with exactly these fields. */
export function bodySchema(properties: Record<string, object>, required: string[] = []) {
  return { type: 'object', additionalProperties: false, required, properties } as const;
}

export const codeParams = pathParams({ code: 64 });
export const codeUserParams = pathParams({ code: 64, user: 64 });
export const userIdField = { type: 'string', minLength: 1, maxLength: 128 } as const;
