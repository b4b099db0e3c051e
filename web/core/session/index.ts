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
export { onAccountChange, createAccountChange, type AccountChange } from './account-change';
export { placeholderUser, type User, type AuthResponse } from './user';
export { SessionStage } from './stage';
export { SignInScreen } from './sign-in-screen';
export { CompletionScreen } from './completion-screen';
export { ConsentScreen } from './consent-screen';
export { BanScreen, banText } from './ban-screen';
export { submitCompletion, giveConsent, deleteAccount, usernameAvailable } from './account';
export { openLegal, legalUrl, writeToSupport } from './legal';
