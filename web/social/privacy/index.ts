// What other features use of privacy: the people the user blocked.
export { BlockedStore, type BlockedState } from './blocked-store';
