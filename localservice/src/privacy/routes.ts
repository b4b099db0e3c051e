// The user's privacy settings, and wiping their own activity while the account stays.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { currentUser } from '../users/index.ts';
import { bodySchema } from '../validators.ts';
import {
  AUDIENCES,
  CONTENT_KINDS,
  NOW_WATCHING_AUDIENCES,
  sumCounts,
  type ActivityCounts,
  type Privacy,
} from './rules.ts';
import { changePrivacy, privacyOf } from './store.ts';

/** What the privacy routes are handed: each feature's wiper of a user's own activity. */
export interface PrivacyServices {
  activityWipers: readonly ((userId: string) => Partial<ActivityCounts>)[];
}

export function registerPrivacy(app: FastifyInstance, ctx: AppContext, services: PrivacyServices): void {
  const { db } = ctx;

  app.get('/zeyo-api/users/me/privacy', async (req) => privacyOf(db, currentUser(req).id));

  app.put<{ Body: Partial<Privacy> }>(
    '/zeyo-api/users/me/privacy',
    {
      schema: {
        body: bodySchema({
          privacy_dm: { enum: AUDIENCES },
          privacy_invite: { enum: AUDIENCES },
          privacy_now_watching: { enum: NOW_WATCHING_AUDIENCES },
          content_prefs: {
            type: 'array',
            maxItems: CONTENT_KINDS.length,
            uniqueItems: true,
            items: { enum: CONTENT_KINDS },
          },
          show_activity: { type: 'boolean' },
          show_friends: { type: 'boolean' },
          show_hours: { type: 'boolean' },
          show_taste: { type: 'boolean' },
        }),
      },
    },
    async (req) => changePrivacy(db, currentUser(req).id, req.body ?? {}),
  );

  app.delete('/zeyo-api/users/me/activity', async (req) => {
    const me = currentUser(req);
    return db.transaction(() => sumCounts(services.activityWipers.map((wipe) => wipe(me.id))))();
  });
}
