// Account calls of the sign-in screens; each returns null on success or the sentence to show.
import { GENERIC_FAILURE, apiRequest, errorText } from '../api';
import { SessionStore } from './session-store';
import { parseUser } from './user';

export interface CompletionFields {
  name: string;
  username: string;
  birth_date: string;
  avatar_base64?: string;
}

export async function submitCompletion(fields: CompletionFields): Promise<string | null> {
  try {
    const user = parseUser(await apiRequest('PATCH', 'users/me', fields));
    if (!user) return GENERIC_FAILURE;
    return await SessionStore.getState().completeProfile(user);
  } catch (e) {
    return errorText(e);
  }
}

export async function giveConsent(): Promise<string | null> {
  try {
    const user = parseUser(await apiRequest('POST', 'auth/me/dissemination-consent'));
    if (!user) return GENERIC_FAILURE;
    SessionStore.getState().setUser(user);
    return null;
  } catch (e) {
    return errorText(e);
  }
}

/** Deletes the account on the service, then signs out here. */
export async function deleteAccount(): Promise<string | null> {
  try {
    await apiRequest('DELETE', 'auth/me');
  } catch (e) {
    return errorText(e);
  }
  await SessionStore.getState().logout();
  return null;
}

export interface TagAvailability {
  available: boolean;
  reason: string | null;
}

/** Whether a tag is free; null when the service could not be asked. */
export async function usernameAvailable(tag: string): Promise<TagAvailability | null> {
  try {
    const r = await apiRequest<{ available?: unknown; reason?: unknown }>(
      'GET',
      `auth/username-available?username=${encodeURIComponent(tag)}`,
    );
    return { available: r?.available === true, reason: typeof r?.reason === 'string' ? r.reason : null };
  } catch {
    return null;
  }
}
