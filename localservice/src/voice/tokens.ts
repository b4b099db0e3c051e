import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

// Access tokens of the voice server: HS256 JWTs naming one participant and one room.

export interface VoiceKeys {
  apiKey: string;
  secret: string;
}

/** Keys for one run: the secret never leaves the process, so a token from another run is refused. */
export function newVoiceKeys(apiKey = 'zeyo-local'): VoiceKeys {
  return { apiKey, secret: randomBytes(32).toString('base64url') };
}

export interface VoiceClaims {
  identity: string;
  name: string;
  room: string;
  /** The sign-in the token was asked with; the account's standing is the caller's to check. */
  session: string;
}

export type TokenCheck = { ok: true; claims: VoiceClaims } | { ok: false; reason: string };

// Clocks of the service and the voice server are the same here; a little slack still helps a test clock.
const SKEW_S = 10;
const MAX_TOKEN_BYTES = 8 * 1024;

function decodePart(part: string): unknown {
  if (!/^[A-Za-z0-9_-]*$/.test(part)) return null;
  try {
    return JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
  } catch {
    return null;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/** Checks signature, issuer, lifetime and the room grant; the account and the room are the caller's to check. */
export function checkVoiceToken(token: string, keys: VoiceKeys, nowS: number): TokenCheck {
  const refuse = (reason: string): TokenCheck => ({ ok: false, reason });
  if (token.length > MAX_TOKEN_BYTES) return refuse('token too long');
  const parts = token.split('.');
  if (parts.length !== 3) return refuse('malformed token');
  const [head, body, sig] = parts;
  const header = decodePart(head);
  if (!isObject(header) || header.alg !== 'HS256') return refuse('unsupported token algorithm');
  const expected = createHmac('sha256', keys.secret).update(`${head}.${body}`).digest();
  const given = /^[A-Za-z0-9_-]+$/.test(sig) ? Buffer.from(sig, 'base64url') : Buffer.alloc(0);
  if (given.length !== expected.length || !timingSafeEqual(given, expected))
    return refuse('invalid signature');
  const claims = decodePart(body);
  if (!isObject(claims)) return refuse('malformed token');
  if (claims.iss !== keys.apiKey) return refuse('unknown api key');
  if (typeof claims.exp !== 'number' || claims.exp + SKEW_S <= nowS) return refuse('token expired');
  if (typeof claims.nbf === 'number' && claims.nbf - SKEW_S > nowS) return refuse('token not valid yet');
  if (typeof claims.sub !== 'string' || claims.sub === '') return refuse('token has no identity');
  const video = claims.video;
  if (!isObject(video) || video.roomJoin !== true || typeof video.room !== 'string' || video.room === '') {
    return refuse('token grants no room');
  }
  if (typeof claims.ses !== 'string' || claims.ses === '') return refuse('token names no sign-in');
  const name = typeof claims.name === 'string' ? claims.name : '';
  return { ok: true, claims: { identity: claims.sub, name, room: video.room, session: claims.ses } };
}
