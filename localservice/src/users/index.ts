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
  allUsers,
  userJson,
  userSummary,
  type ListedUser,
  type UserSummary,
  type UserRow,
} from './store.ts';
