// Test set-ups of the people features: a fresh social world, friendships and moods made to order.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { badRequest, notFound } from '../http-errors.ts';
import { clearNotifications } from '../notifications/index.ts';
import { instant } from '../paging.ts';
import { clearPrivacy } from '../privacy/index.ts';
import { clearSafety } from '../safety/index.ts';
import { getUser } from '../users/index.ts';
import { bodySchema, userIdField } from '../validators.ts';
import { MOOD_GENRES, MOOD_TIMES, moodExpiry, moodText, type MoodGenre, type MoodTime } from './rules.ts';
import { addFriendship, clearFriends, endFriendship, setMood } from './store.ts';

interface FriendshipBody {
  user_id: string;
  other_id: string;
  status?: 'pending' | 'accepted';
}

interface MoodBody {
  user_id: string;
  genre: MoodGenre;
  when: MoodTime;
  tz_offset_minutes?: number;
  expires_at?: string;
}

export function registerFriendsTestRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const known = (...ids: string[]) => {
    for (const id of ids) if (!getUser(db, id)) throw notFound('Нет такого пользователя.');
  };

  // Friendships, moods, blocks, reports, notifications and privacy settings: everything the room
  // tests share with the people features.
  app.post('/zeyo-api/__test/social-reset', async (_req, reply) => {
    db.transaction(() => {
      clearFriends(db);
      clearSafety(db);
      clearNotifications(db);
      clearPrivacy(db);
    })();
    return reply.code(204).send();
  });

  app.post<{ Body: FriendshipBody }>(
    '/zeyo-api/__test/friendship',
    {
      schema: {
        body: bodySchema(
          { user_id: userIdField, other_id: userIdField, status: { enum: ['pending', 'accepted'] } },
          ['user_id', 'other_id'],
        ),
      },
    },
    async (req) => {
      const b = req.body;
      known(b.user_id, b.other_id);
      const id = db.transaction(() => {
        endFriendship(db, b.user_id, b.other_id);
        return addFriendship(db, b.user_id, b.other_id, b.status ?? 'accepted', ctx.now());
      })();
      return { friendship_id: id };
    },
  );

  app.post<{ Body: MoodBody }>(
    '/zeyo-api/__test/watch-mood',
    {
      schema: {
        body: bodySchema(
          {
            user_id: userIdField,
            genre: { enum: MOOD_GENRES },
            when: { enum: MOOD_TIMES },
            tz_offset_minutes: { type: 'integer', minimum: -720, maximum: 840 },
            expires_at: { type: 'string', maxLength: 40 },
          },
          ['user_id', 'genre', 'when'],
        ),
      },
    },
    async (req) => {
      const b = req.body;
      known(b.user_id);
      const now = ctx.now();
      const tz = b.tz_offset_minutes ?? 0;
      const given = b.expires_at === undefined ? null : instant(b.expires_at);
      if (b.expires_at !== undefined && given === null) throw badRequest('expires_at — время в ISO 8601.');
      const expires = given ? new Date(given) : moodExpiry(b.genre, b.when, tz, now);
      setMood(
        db,
        b.user_id,
        {
          genre: b.genre,
          when: b.when,
          tz_offset_minutes: tz,
          text: moodText(b.genre, b.when),
          expires_at: expires.toISOString(),
        },
        now,
      );
      return { expires_at: expires.toISOString() };
    },
  );
}
