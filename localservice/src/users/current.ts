// The signed-in user of a request, for routes that require one.
import { HttpError } from '../http-errors.ts';
import type { UserRow } from './store.ts';

/** The signed-in user of a route that requires one. */
export function currentUser(req: { user: UserRow | null }): UserRow {
  if (!req.user) throw new HttpError(401, 'Войдите в аккаунт, чтобы продолжить.');
  return req.user;
}
