// What other features may use of friends: ending two people's ties (a block does).
export { endFriendship } from './store.ts';
