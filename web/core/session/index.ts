export {
  SessionStore,
  waitRestored,
  TOKEN_KEY,
  type Session,
  type SessionState,
  type Ban,
} from './session-store';
export {
  OAuthStore,
  providers,
  startSignIn,
  redeemSignIn,
  isAuthLink,
  authLinkQuery,
  finishBrowserReturn,
  type Provider,
} from './oauth';
export { SecureStore } from './secure-store';
export { placeholderUser, type User, type AuthResponse } from './user';
