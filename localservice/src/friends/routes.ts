// Friends and requests, finding people, which friends watch where now, and watch moods with their invitations.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { HttpError, notFound } from '../http-errors.ts';
import type { Notify } from '../notifications/index.ts';
import { letsIn, privacyOf } from '../privacy/index.ts';
import type { RoomsForPeople } from '../rooms/index.ts';
import { blockedAround, blockedEitherWay, hasBlocked } from '../safety/index.ts';
import type { SearchKinds } from '../search.ts';
import { activeBan, allUsers, currentUser, getUser, userSummary, type UserRow } from '../users/index.ts';
import { bodySchema, pathParams, userIdField } from '../validators.ts';
import {
  displayName,
  MOOD_GENRES,
  MOOD_TIMES,
  moodExpiry,
  moodText,
  personMatch,
  togetherRoomName,
  type MoodGenre,
  type MoodTime,
} from './rules.ts';
import {
  acceptFriendship,
  addFriendship,
  areFriends,
  clearMood,
  friendIds,
  friendsOf,
  friendshipBetween,
  liveMood,
  liveMoods,
  relation,
  removeFriendship,
  requestsOf,
  setMood,
  setMoodRoom,
  type MoodRow,
  type RelationRow,
} from './store.ts';

/** What the friends routes are handed: the rooms, the notification producer and the search call's kinds. */
export interface FriendsServices {
  people: RoomsForPeople;
  notify: Notify;
  search: SearchKinds;
}

export const NO_SUCH_USER = 'Нет такого пользователя.';
export const NO_SUCH_RELATION = 'Такой заявки или дружбы нет.';
export const SELF_REQUEST = 'Себя в друзья не добавить.';
export const YOU_BLOCKED = 'Вы заблокировали этого человека — сначала разблокируйте его.';
export const REQUEST_REFUSED = 'Отправить заявку этому человеку нельзя.';
export const ALREADY_FRIENDS = 'Вы уже друзья.';
export const ONLY_ADDRESSEE = 'Принять заявку может только тот, кому её отправили.';
export const SELF_INVITE = 'Себя позвать нельзя.';
export const INVITE_REFUSED = 'Позвать этого человека нельзя.';
export const FRIENDS_ONLY_INVITE = 'Позвать можно только друга.';
export const INVITES_CLOSED = 'Этот человек сейчас не принимает приглашения.';
export const NO_MOOD = 'У этого человека сейчас нет статуса.';

interface MoodBody {
  genre: MoodGenre;
  when: MoodTime;
  tz_offset_minutes?: number;
}

const userParams = pathParams({ id: 128 });

export function registerFriends(app: FastifyInstance, ctx: AppContext, services: FriendsServices): void {
  const { db } = ctx;
  const { people, notify } = services;
  const summary = (u: Pick<UserRow, 'id' | 'name' | 'username' | 'avatar_id'>) => userSummary(u, ctx.origin);

  const recordJson = (r: RelationRow, me: string) => ({
    friendship_id: r.id,
    status: r.status,
    direction: r.requester_id === me ? 'outgoing' : 'incoming',
    user: summary({
      id: r.other_id,
      name: r.other_name,
      username: r.other_username,
      avatar_id: r.other_avatar_id,
    }),
    created_at: r.created_at,
  });
  const answer = (me: string, id: string) => recordJson(relation(db, me, id)!, me);

  /** Why this user may not invite the other to watch together now, or null when they may. */
  const inviteRefusal = (me: string, other: string): string | null => {
    if (other === me) return SELF_INVITE;
    if (blockedEitherWay(db, me, other)) return INVITE_REFUSED;
    if (!areFriends(db, me, other)) return FRIENDS_ONLY_INVITE;
    if (!letsIn(privacyOf(db, other).privacy_invite, true)) return INVITES_CLOSED;
    return null;
  };

  const moodJson = (m: MoodRow, viewer: string) => ({
    genre: m.genre,
    when: m.time_of_day,
    text: m.text,
    expires_at: m.expires_at,
    ...(m.room_code === null ? {} : { room_code: m.room_code }),
    can_invite: inviteRefusal(viewer, m.user_id) === null,
  });

  /** The user's friends nobody hid from anybody. */
  const visibleFriends = (me: string): string[] => {
    const hidden = blockedAround(db, me);
    return friendIds(db, me).filter((id) => !hidden.has(id));
  };

  services.search.add('users', ({ q, limit, user: me }) => {
    const hidden = blockedAround(db, me.id);
    const now = ctx.now();
    return allUsers(db)
      .filter((u) => !hidden.has(u.id) && !activeBan(u, now))
      .map((u) => ({ u, rank: personMatch(q, u.name, u.username) }))
      .filter((m): m is { u: UserRow; rank: number } => m.rank !== null)
      .sort(
        (a, b) =>
          a.rank - b.rank ||
          displayName(a.u.name, a.u.username).localeCompare(displayName(b.u.name, b.u.username), 'ru') ||
          a.u.id.localeCompare(b.u.id),
      )
      .slice(0, limit)
      .map(({ u }) => ({ user: summary(u) }));
  });

  app.get('/zeyo-api/friends', async (req) => {
    const me = currentUser(req).id;
    return friendsOf(db, me).map((r) => recordJson(r, me));
  });

  app.get('/zeyo-api/friends/requests', async (req) => {
    const me = currentUser(req).id;
    return requestsOf(db, me).map((r) => recordJson(r, me));
  });

  app.post<{ Body: { user_id: string } }>(
    '/zeyo-api/friends/requests',
    { schema: { body: bodySchema({ user_id: userIdField }, ['user_id']) } },
    async (req, reply) => {
      const me = currentUser(req);
      const other = req.body.user_id;
      if (other === me.id) throw new HttpError(403, SELF_REQUEST);
      if (!getUser(db, other)) throw notFound(NO_SUCH_USER);
      if (hasBlocked(db, me.id, other)) throw new HttpError(403, YOU_BLOCKED);
      if (blockedEitherWay(db, me.id, other)) throw new HttpError(403, REQUEST_REFUSED);
      const existing = friendshipBetween(db, me.id, other);
      if (existing?.status === 'accepted') throw new HttpError(409, ALREADY_FRIENDS);
      // Asked twice: the same request. Asked back while the other's request waits: friends at once.
      if (existing?.requester_id === me.id) return answer(me.id, existing.id);
      if (existing) {
        acceptFriendship(db, existing.id, ctx.now());
        notify({ user_id: other, type: 'friend', actor_id: me.id });
        return answer(me.id, existing.id);
      }
      const id = addFriendship(db, me.id, other, 'pending', ctx.now());
      notify({ user_id: other, type: 'friend_request', actor_id: me.id });
      return reply.code(201).send(answer(me.id, id));
    },
  );

  app.post<{ Params: { id: string } }>(
    '/zeyo-api/friends/requests/:id/accept',
    { schema: { params: userParams } },
    async (req) => {
      const me = currentUser(req).id;
      const found = relation(db, me, req.params.id);
      if (!found) throw notFound(NO_SUCH_RELATION);
      if (found.status === 'pending') {
        if (found.addressee_id !== me) throw new HttpError(403, ONLY_ADDRESSEE);
        acceptFriendship(db, found.id, ctx.now());
        notify({ user_id: found.requester_id, type: 'friend', actor_id: me });
      }
      return answer(me, found.id);
    },
  );

  // Unfriending, declining and withdrawing alike.
  app.delete<{ Params: { id: string } }>(
    '/zeyo-api/friends/:id',
    { schema: { params: userParams } },
    async (req, reply) => {
      const me = currentUser(req).id;
      if (!relation(db, me, req.params.id)) throw notFound(NO_SUCH_RELATION);
      removeFriendship(db, req.params.id);
      return reply.code(204).send();
    },
  );

  app.get('/zeyo-api/users/me/friends/now-watching', async (req) => {
    const me = currentUser(req).id;
    const hidden = blockedAround(db, me);
    // A friend who keeps what they watch to themselves is not asked about at all.
    const shown = visibleFriends(me).filter((id) => letsIn(privacyOf(db, id).privacy_now_watching, true));
    return [...people.watching(shown, me)].map(([userId, room]) => ({
      user: summary(getUser(db, userId)!),
      now_watching: { ...room, co_watchers: room.co_watchers.filter((c) => !hidden.has(c.user_id)) },
    }));
  });

  app.get('/zeyo-api/users/me/friends/watch-moods', async (req) => {
    const me = currentUser(req).id;
    const now = ctx.now();
    const mine = liveMood(db, me, now);
    return {
      mine: mine && moodJson(mine, me),
      friends: liveMoods(db, visibleFriends(me), now).map((m) => ({
        user: summary(getUser(db, m.user_id)!),
        mood: moodJson(m, me),
      })),
    };
  });

  app.put<{ Body: MoodBody }>(
    '/zeyo-api/users/me/watch-mood',
    {
      schema: {
        body: bodySchema(
          {
            genre: { enum: MOOD_GENRES },
            when: { enum: MOOD_TIMES },
            tz_offset_minutes: { type: 'integer', minimum: -720, maximum: 840 },
          },
          ['genre', 'when'],
        ),
      },
    },
    async (req) => {
      const me = currentUser(req).id;
      const { genre, when } = req.body;
      const tz = req.body.tz_offset_minutes ?? 0;
      const now = ctx.now();
      setMood(
        db,
        me,
        {
          genre,
          when,
          tz_offset_minutes: tz,
          text: moodText(genre, when),
          expires_at: moodExpiry(genre, when, tz, now).toISOString(),
        },
        now,
      );
      return moodJson(liveMood(db, me, now)!, me);
    },
  );

  app.delete('/zeyo-api/users/me/watch-mood', async (req, reply) => {
    clearMood(db, currentUser(req).id);
    return reply.code(204).send();
  });

  app.post<{ Params: { id: string } }>(
    '/zeyo-api/users/:id/watch-mood/invite',
    { schema: { params: userParams } },
    async (req) => {
      const me = currentUser(req);
      const friend = getUser(db, req.params.id);
      if (!friend) throw notFound(NO_SUCH_USER);
      const refusal = inviteRefusal(me.id, friend.id);
      if (refusal) throw new HttpError(403, refusal);
      const mood = liveMood(db, friend.id, ctx.now());
      if (!mood) throw notFound(NO_MOOD);
      // Asked again (an answer lost on the way): the room this inviter already opened.
      if (mood.room_code !== null && people.hostedBy(mood.room_code, me.id))
        return { room_code: mood.room_code };
      const inviterName = displayName(me.name, me.username);
      const friendName = displayName(friend.name, friend.username);
      const code = db.transaction(() => {
        const made = people.openTogether(
          { id: me.id, name: inviterName },
          { id: friend.id, name: friendName },
          togetherRoomName(inviterName, friendName),
        );
        setMoodRoom(db, friend.id, made);
        return made;
      })();
      return { room_code: code };
    },
  );
}
