// What other features may use of privacy: a user's settings and what they let others see or do.
export { letsIn, type ActivityCounts, type Privacy } from './rules.ts';
export { clearPrivacy, privacyOf } from './store.ts';
