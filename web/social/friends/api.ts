// The service calls of friends, requests, people search and now watching. Every answer is checked; an
// unreadable one fails like any other error.
import { apiRequest } from '../../core/api';
import type { UserSummary } from '../people';
import {
  parseFriendshipAnswer,
  parseFriendships,
  parseNowWatching,
  parseUserHits,
  type FriendshipAnswer,
  type Friendship,
  type NowWatchingEntry,
} from './types';

export const SEARCH_LIMIT = 20;

export interface FriendsApi {
  friends(): Promise<Friendship[]>;
  requests(): Promise<Friendship[]>;
  sendRequest(userId: string): Promise<FriendshipAnswer>;
  accept(friendshipId: string): Promise<FriendshipAnswer>;
  remove(friendshipId: string): Promise<void>;
  searchUsers(text: string): Promise<UserSummary[]>;
  nowWatching(): Promise<NowWatchingEntry[]>;
}

function checked<T>(value: T | null): T {
  if (value === null) throw new Error('unreadable answer');
  return value;
}

const enc = encodeURIComponent;

export const friendsApi: FriendsApi = {
  async friends() {
    return checked(parseFriendships(await apiRequest('GET', 'friends')));
  },
  async requests() {
    return checked(parseFriendships(await apiRequest('GET', 'friends/requests')));
  },
  async sendRequest(userId) {
    return checked(parseFriendshipAnswer(await apiRequest('POST', 'friends/requests', { user_id: userId })));
  },
  async accept(friendshipId) {
    return checked(
      parseFriendshipAnswer(await apiRequest('POST', `friends/requests/${enc(friendshipId)}/accept`)),
    );
  },
  async remove(friendshipId) {
    await apiRequest('DELETE', `friends/${enc(friendshipId)}`);
  },
  async searchUsers(text) {
    return checked(
      parseUserHits(await apiRequest('GET', `search?q=${enc(text)}&type=users&limit=${SEARCH_LIMIT}`)),
    );
  },
  async nowWatching() {
    return checked(parseNowWatching(await apiRequest('GET', 'users/me/friends/now-watching')));
  },
};
