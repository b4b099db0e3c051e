import type { FastifyInstance } from 'fastify';
import { currentUser } from '../auth/guard.ts';
import type { AppContext } from '../context.ts';
import { badRequest, HttpError, notFound } from '../http-errors.ts';
import type { UserRow } from '../users/store.ts';
import { bodySchema, checkDisplayName, codeParams, codeUserParams, roomCode } from '../validators.ts';
import { roomChannels } from './channel.ts';
import { judgePlaybackChange, mayEnter, ROOM_LOCKED } from './rules.ts';
import {
  addSystemMessage,
  getRoom,
  isOwner,
  joinRoom,
  membership,
  messageJson,
  messagesJson,
  participantsJson,
  playbackJson,
  playbackState,
  queueJson,
  removeParticipant,
  roomJson,
  savePlayback,
  setRights,
  type RoomRow,
} from './store.ts';

const DISPLAY_NAME = { min: 0, max: 64, cut: true, rule: 'Имя в комнате — до 64 символов.' };

interface PlaybackBody {
  is_playing: boolean;
  position_seconds: number;
  op: 'play' | 'pause' | 'seek';
  base_seq: number;
  media_epoch: number;
  event_id?: string;
}

interface PermissionsBody {
  can_seek?: boolean;
  can_pause?: boolean;
  can_change_video?: boolean;
}

type CodeRequest = { params: { code: string }; user: UserRow | null };

export function registerRooms(app: FastifyInstance, ctx: AppContext): void {
  const channels = roomChannels(ctx);
  const { db } = ctx;
  const nowMs = () => ctx.now().getTime();
  const participantsChanged = (code: string) =>
    channels.broadcast(code, {
      type: 'ROOM_PARTICIPANTS_UPDATED',
      payload: { participants: participantsJson(db, code, ctx.origin) },
    });
  const announce = (code: string, text: string) => {
    const message = messageJson(addSystemMessage(db, code, text, ctx.now()), ctx.origin);
    channels.broadcast(code, { type: 'ROOM_MESSAGE_CREATED', payload: { message } });
  };

  ctx.sockets.route('/zeyo-api/ws', 'required', (socket) =>
    channels.accept(socket, socket.url.searchParams.get('room_code')),
  );

  const roomOf = (req: CodeRequest) => ({
    user: currentUser(req),
    room: getRoom(db, roomCode(req.params.code)),
  });

  /** The room and the caller, who must be in it (or host it). */
  const memberRoom = (req: CodeRequest) => {
    const { user, room } = roomOf(req);
    const member = membership(db, room.code, user.id);
    if (!member && !isOwner(room, user)) throw new HttpError(403, 'Сначала войдите в комнату.');
    return { user, room, member };
  };

  const enterable = (room: RoomRow, user: UserRow) =>
    mayEnter(room.is_locked === 1, isOwner(room, user), membership(db, room.code, user.id) !== null);

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code',
    { schema: { params: codeParams } },
    async (req) => {
      const { user, room } = roomOf(req);
      if (!enterable(room, user)) throw new HttpError(403, ROOM_LOCKED);
      return roomJson(db, room);
    },
  );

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
      const { user, room } = roomOf(req);
      if (!enterable(room, user)) throw new HttpError(403, ROOM_LOCKED);
      const given = checkDisplayName(req.body.display_name, DISPLAY_NAME);
      if (!given.ok) throw badRequest(given.reason);
      const name = given.name || user.name || 'Гость';
      // The picture always comes from the account: a client cannot dress up as someone else.
      if (joinRoom(db, room.code, user.id, name, ctx.now())) announce(room.code, `${name} заходит в комнату`);
      participantsChanged(room.code);
      return participantsJson(db, room.code, ctx.origin);
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/participants',
    { schema: { params: codeParams } },
    async (req) => participantsJson(db, memberRoom(req).room.code, ctx.origin),
  );

  app.delete<{ Params: { code: string; user: string } }>(
    '/zeyo-api/rooms/:code/participants/:user',
    { schema: { params: codeUserParams } },
    async (req, reply) => {
      const { user, room } = roomOf(req);
      const target = req.params.user;
      const self = target === user.id;
      if (!self && !isOwner(room, user))
        throw new HttpError(403, 'Исключать участников может только ведущий.');
      const gone = membership(db, room.code, target);
      if (!gone) {
        if (self) return reply.code(204).send();
        throw notFound('Такого участника в комнате нет.');
      }
      removeParticipant(db, room.code, target);
      announce(room.code, `${gone.display_name ?? gone.user_name ?? 'Участник'} выходит из комнаты`);
      participantsChanged(room.code);
      if (!self) channels.closeUser(room.code, target);
      return reply.code(204).send();
    },
  );

  app.patch<{ Params: { code: string; user: string }; Body: PermissionsBody }>(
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
      const { user, room } = roomOf(req);
      if (!isOwner(room, user)) throw new HttpError(403, 'Менять права может только ведущий.');
      const target = membership(db, room.code, req.params.user);
      if (!target) throw notFound('Такого участника в комнате нет.');
      setRights(db, room.code, target.user_id, {
        can_seek: req.body.can_seek ?? target.can_seek === 1,
        can_pause: req.body.can_pause ?? target.can_pause === 1,
        can_change_video: req.body.can_change_video ?? target.can_change_video === 1,
      });
      participantsChanged(room.code);
      return participantsJson(db, room.code, ctx.origin);
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/messages',
    { schema: { params: codeParams } },
    async (req) => messagesJson(db, memberRoom(req).room.code, ctx.origin),
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/queue',
    { schema: { params: codeParams } },
    async (req) => queueJson(db, memberRoom(req).room.code),
  );

  // No film catalogue here: a video is never matched to a film, and nobody has picked one.
  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/current-film',
    { schema: { params: codeParams } },
    async (req) => {
      const { room } = memberRoom(req);
      const media = roomJson(db, room).current_media;
      return {
        film: null,
        match_source: null,
        media_id: media?.id ?? null,
        season_number: null,
        episode_number: null,
      };
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/playback',
    { schema: { params: codeParams } },
    async (req) => {
      const { room } = memberRoom(req);
      return playbackJson(playbackState(db, room.code, nowMs()), room);
    },
  );

  app.post<{ Params: { code: string }; Body: PlaybackBody }>(
    '/zeyo-api/rooms/:code/playback',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            is_playing: { type: 'boolean' },
            position_seconds: { type: 'number', minimum: 0, maximum: 1e7 },
            op: { enum: ['play', 'pause', 'seek'] },
            base_seq: { type: 'integer', minimum: 0 },
            media_epoch: { type: 'integer', minimum: 0, default: 0 },
            event_id: { type: 'string', maxLength: 64 },
          },
          ['is_playing', 'position_seconds', 'op', 'base_seq'],
        ),
      },
    },
    async (req) => {
      const { user, room, member } = memberRoom(req);
      const body = req.body;
      const at = nowMs();
      const current = playbackState(db, room.code, at);
      const eventId = body.event_id ?? null;
      const verdict = judgePlaybackChange(
        current,
        {
          is_playing: body.is_playing,
          position_ms: Math.round(body.position_seconds * 1000),
          base_seq: body.base_seq,
          media_epoch: body.media_epoch,
          event_id: eventId,
        },
        { owner: isOwner(room, user), can_seek: member?.can_seek === 1, can_pause: member?.can_pause === 1 },
        at,
      );
      if (verdict.kind === 'repeat') return playbackJson(current, room);
      if (verdict.kind === 'refuse') throw new HttpError(verdict.status, verdict.detail);
      savePlayback(db, room.code, verdict, eventId);
      const snapshot = playbackJson(playbackState(db, room.code, at), room);
      channels.broadcast(room.code, { type: 'STATE_BROADCAST', payload: { snapshot } });
      return snapshot;
    },
  );
}
