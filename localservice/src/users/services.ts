// What the account features are handed from the running service.
/** What the account routes are handed: whom to tell when an account's standing changes. */
export interface UserServices {
  /** An account was banned, deleted or signed out everywhere; live connections check it again. */
  accountChanged(): void;
}
