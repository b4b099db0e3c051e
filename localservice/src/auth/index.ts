// What other features may use of sign-in: token hashing and the sign-ins an account holds.
export { bearerToken, sha256Hex } from './rules.ts';
export { liveTokenHashes } from './store.ts';
