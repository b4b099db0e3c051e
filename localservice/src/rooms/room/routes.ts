import { randomBytes } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { currentUser } from '../../users/index.ts';
import type { AppContext } from '../../context.ts';
import { badRequest, HttpError, notFound } from '../../http-errors.ts';
import { bodySchema, codeParams } from '../../validators.ts';
import { parseWebLink, startPlaylist } from '../media/index.ts';
import { joinRoom, membership } from '../people/index.ts';
import { entrant, host, nameInRoom, pictureLink } from './access.ts';
import { checkDescription, checkRoomName, codeFromBytes, NEW_CODE_LENGTH, publicListing } from './rules.ts';
import {
  createRoom,
  deleteRoom,
  getRoom,
  publicRooms,
  roomJson,
  setDescription,
  setHost,
  setLocked,
} from './store.ts';
import type { RoomServices } from '../services.ts';
import { NOTICES } from '../../notices.ts';

// The room itself: listing, creating, reading, deleting, and what its host changes about it.

const BAD_LINK = 'Нужна полная ссылка на видео — вместе с https://';
const BAD_DESCRIPTION = 'Описание — до 280 символов.';

interface CreateBody {
  room_name: string;
  description?: string | null;
  playback_source?: string;
  video_url?: string | null;
  video_title?: string | null;
  video_thumbnail_url?: string | null;
  is_public?: boolean;
}

interface PublicQuery {
  q: string;
  joinable_only: boolean;
  active_only: boolean;
  limit: number;
  offset: number;
}

export function registerRoom(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;
  const { news, clock } = services;
  const origin = () => ctx.origin;

  app.get<{ Querystring: PublicQuery }>(
    '/zeyo-api/rooms/public',
    {
      schema: {
        querystring: {
          type: 'object',
          properties: {
            q: { type: 'string', maxLength: 200, default: '' },
            joinable_only: { type: 'boolean', default: false },
            active_only: { type: 'boolean', default: false },
            limit: { type: 'integer', minimum: 1, maximum: 100, default: 40 },
            offset: { type: 'integer', minimum: 0, maximum: 100000, default: 0 },
          },
        },
      },
    },
    async (req) => {
      const user = currentUser(req);
      const q = req.query;
      const rows = publicListing(
        publicRooms(db, user.id),
        {
          q: q.q,
          joinableOnly: q.joinable_only,
          activeOnly: q.active_only,
          limit: q.limit,
          offset: q.offset,
        },
        user.id,
      );
      return rows.map((r) => roomJson(db, r, origin(), r.participants_count));
    },
  );

  app.post<{ Body: CreateBody }>(
    '/zeyo-api/rooms',
    {
      schema: {
        body: bodySchema(
          {
            room_name: { type: 'string', maxLength: 1000 },
            description: { type: ['string', 'null'], maxLength: 4000 },
            playback_source: { enum: ['vk', 'rutube', 'direct'] },
            video_url: { type: ['string', 'null'], maxLength: 4096 },
            video_title: { type: ['string', 'null'], maxLength: 300 },
            video_thumbnail_url: { type: ['string', 'null'], maxLength: 4096 },
            is_public: { type: 'boolean' },
          },
          ['room_name'],
        ),
      },
    },
    async (req, reply) => {
      const user = currentUser(req);
      const b = req.body;
      const name = checkRoomName(b.room_name);
      if (!name.ok) throw badRequest(name.reason);
      const description = checkDescription(b.description ?? null);
      if (!description.ok) throw badRequest(BAD_DESCRIPTION);
      const link = b.video_url ? parseWebLink(b.video_url) : null;
      if (b.video_url && !link) throw badRequest(BAD_LINK);
      const thumbnail = pictureLink(b.video_thumbnail_url);
      const code = db.transaction(() => {
        const made = createRoom(
          db,
          {
            name: name.name,
            host_id: user.id,
            description: description.value,
            is_public: b.is_public ?? true,
            is_locked: false,
          },
          () => codeFromBytes(randomBytes(NEW_CODE_LENGTH)),
          ctx.now(),
        );
        // The service decides what a link is; the client's own guess (playback_source) is advisory.
        if (link) startPlaylist(db, made, link, b.video_title?.trim() ?? '', thumbnail);
        return made;
      })();
      return reply.code(201).send(roomJson(db, getRoom(db, code), origin()));
    },
  );

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code',
    { schema: { params: codeParams } },
    async (req) => roomJson(db, entrant(db, req).room, origin()),
  );

  app.delete<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code',
    { schema: { params: codeParams } },
    async (req, reply) => {
      const { room } = host(db, req, 'Удалить комнату может только ведущий.');
      news.deleted(room.code);
      deleteRoom(db, room.code);
      clock.forget(room.code);
      news.recheck(room.code);
      return reply.code(204).send();
    },
  );

  app.patch<{ Params: { code: string }; Body: { is_closed: boolean } }>(
    '/zeyo-api/rooms/:code/close',
    { schema: { params: codeParams, body: bodySchema({ is_closed: { type: 'boolean' } }, ['is_closed']) } },
    async (req) => {
      const { room } = host(db, req, 'Закрыть или открыть вход может только ведущий.');
      setLocked(db, room.code, req.body.is_closed);
      news.lock(room.code);
      return roomJson(db, getRoom(db, room.code), origin());
    },
  );

  app.patch<{ Params: { code: string }; Body: { description: string | null } }>(
    '/zeyo-api/rooms/:code/description',
    {
      schema: {
        params: codeParams,
        body: bodySchema({ description: { type: ['string', 'null'], maxLength: 4000 } }, ['description']),
      },
    },
    async (req) => {
      const { room } = host(db, req, 'Описание меняет только ведущий.');
      const description = checkDescription(req.body.description);
      if (!description.ok) throw badRequest(BAD_DESCRIPTION);
      setDescription(db, room.code, description.value);
      news.room(room.code);
      return roomJson(db, getRoom(db, room.code), origin());
    },
  );

  app.patch<{ Params: { code: string }; Body: { new_owner_user_id: string } }>(
    '/zeyo-api/rooms/:code/owner',
    {
      schema: {
        params: codeParams,
        body: bodySchema({ new_owner_user_id: { type: 'string', minLength: 1, maxLength: 128 } }, [
          'new_owner_user_id',
        ]),
      },
    },
    async (req) => {
      const { user, room } = host(db, req, 'Передать роль ведущего может только ведущий.');
      const target = req.body.new_owner_user_id;
      if (target === user.id) throw new HttpError(403, 'Вы и так ведущий этой комнаты.');
      const heir = membership(db, room.code, target);
      if (!heir) throw notFound('Такого участника в комнате нет.');
      db.transaction(() => {
        setHost(db, room.code, target);
        // The old host stays in the room, now as one of the participants.
        if (!membership(db, room.code, user.id))
          joinRoom(db, room.code, user.id, user.name || 'Гость', ctx.now());
      })();
      // Both hosts by id, so clients judge each earlier message by the host of its time.
      news.system(room.code, NOTICES.newHost(nameInRoom(heir, null)), {
        kind: 'owner_changed',
        owner_id: target,
        previous_owner_id: user.id,
      });
      news.room(room.code);
      news.participants(room.code);
      return roomJson(db, getRoom(db, room.code), origin());
    },
  );
}
