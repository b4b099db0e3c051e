// What other features may use of evenings: wiping a user's own.
export { deleteEveningsOf } from './store.ts';
