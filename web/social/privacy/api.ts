// The service calls of privacy, the blocked list and the activity wipe. Every answer is checked; an
// unreadable one fails like any other error.
import { apiRequest } from '../../core/api';
import { isObj, listOf, parseUserSummary, type UserSummary } from '../people';
import { parsePrivacy, parseWipeCounts, type Privacy, type WipeCounts } from './types';

export interface PrivacyApi {
  privacy(): Promise<Privacy>;
  /** Sends the changed fields; answers the whole record. */
  setPrivacy(changes: Record<string, unknown>): Promise<Privacy>;
  blocks(): Promise<UserSummary[]>;
  deleteActivity(): Promise<WipeCounts>;
}

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

export const privacyApi: PrivacyApi = {
  async privacy() {
    return checked(parsePrivacy(await apiRequest('GET', 'users/me/privacy')));
  },
  async setPrivacy(changes) {
    return checked(parsePrivacy(await apiRequest('PUT', 'users/me/privacy', changes)));
  },
  async blocks() {
    const answer = await apiRequest('GET', 'users/me/blocks');
    return checked(listOf(answer, (item) => (isObj(item) ? parseUserSummary(item.user) : null)));
  },
  async deleteActivity() {
    return checked(parseWipeCounts(await apiRequest('DELETE', 'users/me/activity')));
  },
};
