import type { FastifyInstance } from 'fastify';
import { bearerToken, sha256Hex } from '../../auth/index.ts';
import type { AppContext } from '../../context.ts';
import { NOTICES } from '../../notices.ts';
import { badRequest, HttpError, notFound } from '../../http-errors.ts';
import { getUser } from '../../users/index.ts';
import { bodySchema, checkDisplayName, codeParams, codeUserParams, userIdField } from '../../validators.ts';
import type { RoomServices } from '../services.ts';
import { caller, entrant, host, insider, nameInRoom, voiceToken } from '../room/index.ts';
import { banUser, joinRoom, membership, participantsJson, removeParticipant, setRights } from './store.ts';

// The people of a room: joining and leaving, the host's rights, removals and bans, and voice.

const DISPLAY_NAME = { min: 0, max: 64, cut: true, rule: 'Имя в комнате — до 64 символов.' };
const NO_SUCH_PARTICIPANT = 'Такого участника в комнате нет.';

interface PermissionsBody {
  can_seek?: boolean;
  can_pause?: boolean;
  can_change_video?: boolean;
}

type UserParams = { Params: { code: string; user: string } };

export function registerPeople(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;
  const { news, voice } = services;
  /** Someone out of the room is out of its voice at once, not when their token runs out. */
  const endVoice = (room: string, user: string) => void voice.running()?.then((v) => v.remove(room, user));
  const participants = (code: string) => participantsJson(db, code, ctx.origin);
  // Microphones the host turned off, per room, until their owner comes back to voice with a new token.
  const muted = new Map<string, Set<string>>();
  app.addHook('onClose', async () => voice.stop());

  app.post<{ Params: { code: string }; Body: { display_name: string; avatar_url?: string | null } }>(
    '/zeyo-api/rooms/:code/participants',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            display_name: { type: 'string', maxLength: 200 },
            avatar_url: { type: ['string', 'null'], maxLength: 2048 },
          },
          ['display_name'],
        ),
      },
    },
    async (req) => {
      const { user, room } = entrant(db, req);
      const given = checkDisplayName(req.body.display_name, DISPLAY_NAME);
      if (!given.ok) throw badRequest(given.reason);
      const name = given.name || user.name || 'Гость';
      // The picture always comes from the account: a client cannot dress up as someone else.
      if (joinRoom(db, room.code, user.id, name, ctx.now())) news.system(room.code, NOTICES.joined(name));
      news.participants(room.code);
      return participants(room.code);
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/participants',
    { schema: { params: codeParams } },
    async (req) => participants(insider(db, req).room.code),
  );

  app.delete<UserParams>(
    '/zeyo-api/rooms/:code/participants/:user',
    { schema: { params: codeUserParams } },
    async (req, reply) => {
      const { user, room, standing } = caller(db, req);
      const target = req.params.user;
      const self = target === user.id;
      if (!self && !standing.owner) throw new HttpError(403, 'Исключать участников может только ведущий.');
      const gone = membership(db, room.code, target);
      if (!gone) {
        if (self) return reply.code(204).send();
        throw notFound(NO_SUCH_PARTICIPANT);
      }
      removeParticipant(db, room.code, target);
      endVoice(room.code, target);
      news.system(room.code, NOTICES.left(nameInRoom(gone, null)));
      news.participants(room.code);
      news.recheck(room.code);
      return reply.code(204).send();
    },
  );

  app.patch<UserParams & { Body: PermissionsBody }>(
    '/zeyo-api/rooms/:code/participants/:user/permissions',
    {
      schema: {
        params: codeUserParams,
        body: bodySchema({
          can_seek: { type: 'boolean' },
          can_pause: { type: 'boolean' },
          can_change_video: { type: 'boolean' },
        }),
      },
    },
    async (req) => {
      const { room } = host(db, req, 'Менять права может только ведущий.');
      const target = membership(db, room.code, req.params.user);
      if (!target) throw notFound(NO_SUCH_PARTICIPANT);
      setRights(db, room.code, target.user_id, {
        can_seek: req.body.can_seek ?? target.can_seek === 1,
        can_pause: req.body.can_pause ?? target.can_pause === 1,
        can_change_video: req.body.can_change_video ?? target.can_change_video === 1,
      });
      news.participants(room.code);
      return participants(room.code);
    },
  );

  app.post<{ Params: { code: string }; Body: { user_id: string } }>(
    '/zeyo-api/rooms/:code/blocked-users',
    { schema: { params: codeParams, body: bodySchema({ user_id: userIdField }, ['user_id']) } },
    async (req) => {
      const { user, room } = host(db, req, 'Блокировать в комнате может только ведущий.');
      const target = req.body.user_id;
      if (target === user.id) throw new HttpError(403, 'Себя заблокировать нельзя.');
      const account = getUser(db, target);
      if (!account) throw notFound('Нет такого пользователя.');
      const inside = membership(db, room.code, target);
      banUser(db, room.code, target, user.id, ctx.now());
      endVoice(room.code, target);
      if (inside) news.system(room.code, NOTICES.left(nameInRoom(inside, account.name)));
      news.participants(room.code);
      news.recheck(room.code);
      return participants(room.code);
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/voice-token',
    { schema: { params: codeParams } },
    async (req) => {
      const { user, room, member } = insider(db, req);
      muted.get(room.code)?.delete(user.id);
      const { apiKey, secret } = voice.keys;
      const server = await voice.start();
      const grant = {
        identity: user.id,
        name: nameInRoom(member, user.name),
        room: room.code,
        nowS: Math.floor(ctx.now().getTime() / 1000),
        session: voice.session(sha256Hex(bearerToken(req.headers.authorization) ?? '')),
      };
      return {
        url: server.url,
        token: voiceToken(grant, apiKey, secret),
      };
    },
  );

  app.post<UserParams>(
    '/zeyo-api/rooms/:code/participants/:user/voice-mute',
    { schema: { params: codeUserParams } },
    async (req) => {
      const { room } = host(db, req, 'Выключать микрофоны может только ведущий.');
      const target = membership(db, room.code, req.params.user);
      if (!target) throw notFound(NO_SUCH_PARTICIPANT);
      let set = muted.get(room.code);
      if (!set) muted.set(room.code, (set = new Set()));
      const already = set.has(target.user_id);
      set.add(target.user_id);
      (await voice.running())?.mute(room.code, target.user_id);
      return { muted: !already };
    },
  );
}
