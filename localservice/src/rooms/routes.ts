import type { FastifyInstance } from 'fastify';
import { currentUser } from '../auth/guard.ts';
import type { AppContext } from '../context.ts';
import { HttpError, notFound } from '../http-errors.ts';
import { RoomChannels } from './channel.ts';
import {
  addSystemMessage,
  getRoom,
  isOwner,
  membership,
  messageJson,
  messagesJson,
  participantsJson,
  playback,
  playbackJson,
  queueJson,
  requireMember,
  roomCode,
  roomJson,
} from './store.ts';

const codeParams = {
  type: 'object',
  properties: { code: { type: 'string', maxLength: 64 } },
} as const;
const userParams = {
  type: 'object',
  properties: { code: { type: 'string', maxLength: 64 }, user: { type: 'string', maxLength: 64 } },
} as const;

const DISPLAY_NAME_MAX = 64;
const NO_RIGHT = 'Ведущий не выдал вам это право.';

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

export function registerRooms(app: FastifyInstance, ctx: AppContext): RoomChannels {
  const channels = new RoomChannels(ctx);
  const { db } = ctx;
  const nowMs = () => ctx.now().getTime();
  const participantsChanged = (code: string) =>
    channels.broadcast(code, 'ROOM_PARTICIPANTS_UPDATED', {
      participants: participantsJson(db, code, ctx.origin),
    });

  ctx.sockets.route('/zeyo-api/ws', 'required', (ws, info) => {
    channels.accept(ws, info.user!, info.url.searchParams.get('room_code'));
  });

  /** The room and the caller, who must be in it (or host it). */
  const memberRoom = (req: { params: { code: string }; user: Parameters<typeof currentUser>[0]['user'] }) => {
    const user = currentUser(req);
    const room = getRoom(db, roomCode(req.params.code));
    const member = requireMember(db, room, user);
    return { user, room, member };
  };

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code',
    { schema: { params: codeParams } },
    async (req) => {
      const user = currentUser(req);
      const room = getRoom(db, roomCode(req.params.code));
      // A locked room shows itself only to those already inside.
      if (room.is_locked && !isOwner(room, user) && !membership(db, room.code, user.id)) {
        throw new HttpError(403, 'Комната закрыта для новых участников.');
      }
      return roomJson(db, room);
    },
  );

  app.post<{ Params: { code: string }; Body: { display_name: string; avatar_url?: string | null } }>(
    '/zeyo-api/rooms/:code/participants',
    {
      schema: {
        params: codeParams,
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['display_name'],
          properties: {
            display_name: { type: 'string', maxLength: 200 },
            avatar_url: { type: ['string', 'null'], maxLength: 2048 },
          },
        },
      },
    },
    async (req) => {
      const user = currentUser(req);
      const room = getRoom(db, roomCode(req.params.code));
      const already = membership(db, room.code, user.id);
      if (!already && room.is_locked && !isOwner(room, user)) {
        throw new HttpError(403, 'Комната закрыта для новых участников.');
      }
      const name = req.body.display_name.trim().slice(0, DISPLAY_NAME_MAX) || user.name || 'Гость';
      const at = ctx.now();
      // The picture always comes from the account: a client cannot dress up as someone else.
      db.prepare(
        `INSERT INTO room_participants (room_code, user_id, joined_at, display_name) VALUES (?, ?, ?, ?)
         ON CONFLICT(room_code, user_id) DO UPDATE SET display_name = excluded.display_name`,
      ).run(room.code, user.id, at.toISOString(), name);
      if (!already) {
        const msg = addSystemMessage(db, room.code, `${name} заходит в комнату`, at);
        channels.broadcast(room.code, 'ROOM_MESSAGE_CREATED', { message: messageJson(msg, ctx.origin) });
      }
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
    { schema: { params: userParams } },
    async (req, reply) => {
      const user = currentUser(req);
      const room = getRoom(db, roomCode(req.params.code));
      const target = req.params.user;
      const self = target === user.id;
      if (!self && !isOwner(room, user))
        throw new HttpError(403, 'Исключать участников может только ведущий.');
      const gone = membership(db, room.code, target);
      if (!gone) {
        if (self) return reply.code(204).send();
        throw notFound('Такого участника в комнате нет.');
      }
      db.prepare('DELETE FROM room_participants WHERE room_code = ? AND user_id = ?').run(room.code, target);
      const name = gone.display_name ?? gone.user_name ?? 'Участник';
      const msg = addSystemMessage(db, room.code, `${name} выходит из комнаты`, ctx.now());
      channels.broadcast(room.code, 'ROOM_MESSAGE_CREATED', { message: messageJson(msg, ctx.origin) });
      participantsChanged(room.code);
      if (!self) channels.closeUser(room.code, target);
      return reply.code(204).send();
    },
  );

  app.patch<{ Params: { code: string; user: string }; Body: PermissionsBody }>(
    '/zeyo-api/rooms/:code/participants/:user/permissions',
    {
      schema: {
        params: userParams,
        body: {
          type: 'object',
          additionalProperties: false,
          properties: {
            can_seek: { type: 'boolean' },
            can_pause: { type: 'boolean' },
            can_change_video: { type: 'boolean' },
          },
        },
      },
    },
    async (req) => {
      const user = currentUser(req);
      const room = getRoom(db, roomCode(req.params.code));
      if (!isOwner(room, user)) throw new HttpError(403, 'Менять права может только ведущий.');
      const target = membership(db, room.code, req.params.user);
      if (!target) throw notFound('Такого участника в комнате нет.');
      const flag = (v: boolean | undefined, old: number) => (v === undefined ? old : v ? 1 : 0);
      db.prepare(
        `UPDATE room_participants SET can_seek = ?, can_pause = ?, can_change_video = ?
         WHERE room_code = ? AND user_id = ?`,
      ).run(
        flag(req.body.can_seek, target.can_seek),
        flag(req.body.can_pause, target.can_pause),
        flag(req.body.can_change_video, target.can_change_video),
        room.code,
        target.user_id,
      );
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
      return playbackJson(playback(db, room.code, nowMs()), room);
    },
  );

  app.post<{ Params: { code: string }; Body: PlaybackBody }>(
    '/zeyo-api/rooms/:code/playback',
    {
      schema: {
        params: codeParams,
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['is_playing', 'position_seconds', 'op', 'base_seq'],
          properties: {
            is_playing: { type: 'boolean' },
            position_seconds: { type: 'number', minimum: 0, maximum: 1e7 },
            op: { enum: ['play', 'pause', 'seek'] },
            base_seq: { type: 'integer', minimum: 0 },
            media_epoch: { type: 'integer', minimum: 0, default: 0 },
            event_id: { type: 'string', maxLength: 64 },
          },
        },
      },
    },
    async (req) => {
      const { user, room, member } = memberRoom(req);
      const body = req.body;
      const allowed =
        isOwner(room, user) || (body.op === 'seek' ? member?.can_seek === 1 : member?.can_pause === 1);
      if (!allowed) throw new HttpError(403, NO_RIGHT);
      const at = nowMs();
      const current = playback(db, room.code, at);
      // The same change sent twice (an answer lost on the way) is applied once.
      if (body.event_id && body.event_id === current.last_event_id) return playbackJson(current, room);
      if (body.base_seq !== current.seq || body.media_epoch !== current.media_epoch) {
        throw new HttpError(409, 'Состояние комнаты уже изменилось. Попробуйте ещё раз.');
      }
      db.prepare(
        `UPDATE room_playback SET seq = seq + 1, is_playing = ?, anchor_position_ms = ?,
           anchor_updated_at_ms = ?, last_event_id = ? WHERE room_code = ?`,
      ).run(
        body.is_playing ? 1 : 0,
        Math.round(body.position_seconds * 1000),
        at,
        body.event_id ?? null,
        room.code,
      );
      const state = playbackJson(playback(db, room.code, at), room);
      channels.broadcast(room.code, 'STATE_BROADCAST', { snapshot: state });
      return state;
    },
  );

  return channels;
}
