// What other features use of friends: the store (relations and their actions) and the records.
export { FriendsStore, BUSY, type ActionResult, type FriendsState } from './friends-store';
export type { Friendship, NowWatchingEntry } from './types';
export { RelationButton } from './relation-button';
