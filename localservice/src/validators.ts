import { badRequest } from './http-errors.ts';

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

const length = (s: string): number => [...s].length;

/** A display name: trimmed, inner white space collapsed, and within the limits. */
export function checkDisplayName(raw: string, limits: NameLimits): NameCheck {
  let name = raw.trim().replace(/\s+/g, ' ');
  // eslint-disable-next-line no-control-regex
  if (!limits.cut && /[\u0000-\u001f\u007f]/.test(name)) return { ok: false, reason: limits.rule };
  if (limits.cut && length(name) > limits.max) name = name.slice(0, limits.max).trim();
  const n = length(name);
  if (n < limits.min || n > limits.max) return { ok: false, reason: limits.rule };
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
