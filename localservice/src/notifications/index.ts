// What other features may use of notifications: the producer, and clearing them for tests.
export { makeNotifier, type Notify } from './notify.ts';
export { clearNotifications, type NotificationType } from './store.ts';
