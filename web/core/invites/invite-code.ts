import { publicHosts, serviceOrigin } from '../config';

export const ROOM_CODE_RE = /^[A-Za-z0-9_-]{3,16}$/;
export const MEET_ID_RE = /^[A-Za-z0-9]{12}$/;

export function isRoomCode(text: string | null | undefined): text is string {
  return typeof text === 'string' && ROOM_CODE_RE.test(text);
}

export function isMeetId(text: string | null | undefined): text is string {
  return typeof text === 'string' && MEET_ID_RE.test(text);
}

const escapeRe = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Host spellings an invitation address may use: each configured host, the IDNA form of a
 * non-ASCII one, and the host this copy talks to (so local links work too). */
export function inviteHosts(): string[] {
  const hosts = new Set<string>();
  for (const h of publicHosts) {
    hosts.add(h.toLowerCase());
    try {
      hosts.add(new URL(`http://${h}`).host.toLowerCase());
    } catch {
      // a host that does not parse has no other spelling
    }
  }
  try {
    hosts.add(new URL(serviceOrigin()).host.toLowerCase());
  } catch {
    // no usable origin: only the public names count
  }
  return [...hosts];
}

const cache = new Map<string, RegExp>();

function inviteRe(hosts: readonly string[]): RegExp {
  const key = hosts.join('\n');
  let re = cache.get(key);
  if (!re) {
    // `(?:\S*&)?` lets other query keys come before `code`; the look-ahead refuses a code that is longer
    // than allowed instead of taking its first 16 characters.
    const tail = String.raw`(?:join\?(?:\S*&)?code=|room\/|room\?(?:\S*&)?code=)([A-Za-z0-9_-]{3,16})(?![A-Za-z0-9_-])`;
    const hostAlt = hosts.map(escapeRe).join('|');
    const web = hosts.length ? String.raw`|https?:\/\/(?:${hostAlt})\/` : '';
    re = new RegExp(String.raw`(?:zeyo:\/\/${web})${tail}`, 'iu');
    cache.set(key, re);
  }
  return re;
}

/** The room code of the first invitation address in the text, in capitals, or null. */
export function findInviteCode(text: string, hosts: readonly string[] = inviteHosts()): string | null {
  const m = inviteRe(hosts).exec(text);
  return m ? m[1].toUpperCase() : null;
}
