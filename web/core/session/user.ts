// The signed-in user as the service sends it, checked before use.
import { readLocal, removeLocal, writeLocal } from '../../kit/local-store';

export interface User {
  id: string;
  name: string | null;
  username: string | null;
  avatar_url: string | null;
  email: string | null;
  profile_completed: boolean;
  dissemination_consent: boolean;
  /** Other fields the service sends are kept as they are. */
  [field: string]: unknown;
}

export interface AuthResponse {
  access_token: string;
  user: User;
}

const textOrNull = (v: unknown): string | null => (typeof v === 'string' ? v : null);

/** A record with a string `id` becomes a User; anything else is refused (null). */
export function parseUser(raw: unknown): User | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (typeof r.id !== 'string' && typeof r.id !== 'number') return null;
  return {
    ...r,
    id: String(r.id),
    name: textOrNull(r.name),
    username: textOrNull(r.username),
    avatar_url: textOrNull(r.avatar_url),
    email: textOrNull(r.email),
    profile_completed: r.profile_completed !== false,
    dissemination_consent: r.dissemination_consent !== false,
  };
}

export function parseAuthResponse(raw: unknown): AuthResponse | null {
  const r = raw as { access_token?: unknown; user?: unknown } | null;
  if (!r || typeof r.access_token !== 'string' || !r.access_token) return null;
  const user = parseUser(r.user);
  return user ? { access_token: r.access_token, user } : null;
}

export const CACHED_USER_KEY = 'zeyo.cachedUser';

export function readCachedUser(): User | null {
  const text = readLocal(CACHED_USER_KEY);
  try {
    return text ? parseUser(JSON.parse(text)) : null;
  } catch {
    return null;
  }
}

/** The cache only speeds up the next start, so a storage that refuses is no failure. */
export function writeCachedUser(user: User | null): void {
  if (user) writeLocal(CACHED_USER_KEY, JSON.stringify(user));
  else removeLocal(CACHED_USER_KEY);
}

/** Stands in until `auth/me` answers; other screens recognise it by its id. */
export const placeholderUser: User = {
  id: 'cached',
  name: 'Пользователь',
  username: null,
  avatar_url: null,
  email: null,
  profile_completed: true,
  dissemination_consent: true,
};
