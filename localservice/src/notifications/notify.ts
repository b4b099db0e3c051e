// The one producer of notifications: features say what happened, this decides whether it is kept.
import type { AppContext } from '../context.ts';
import { blockedEitherWay } from '../safety/index.ts';
import { addNotification, type NewNotification } from './store.ts';

/** Tells a user something happened; answers the notification's id, or null when nothing was kept. */
export type Notify = (n: NewNotification) => string | null;

export function makeNotifier(ctx: AppContext): Notify {
  const { db } = ctx;
  return (n) => {
    // Nobody is told of their own acts, nor of anything by someone hidden from them.
    if (n.user_id === n.actor_id || blockedEitherWay(db, n.user_id, n.actor_id)) return null;
    return addNotification(db, n, ctx.now());
  };
}
