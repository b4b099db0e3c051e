// What other features may use of accounts.
export { currentUser } from './current.ts';
export { checkAccountName, cleanEmail, SIGN_UP_NAME_RULE } from './rules.ts';
export {
  activeBan,
  avatarUrl,
  createUser,
  findUserByEmail,
  getUser,
  grantConsent,
  listAccounts,
  userJson,
  type ListedUser,
  type UserRow,
} from './store.ts';
