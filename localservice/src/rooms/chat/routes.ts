import type { FastifyInstance } from 'fastify';
import { currentUser, avatarUrl, getUser } from '../../users/index.ts';
import type { AppContext } from '../../context.ts';
import { badRequest, HttpError, notFound } from '../../http-errors.ts';
import { bodySchema, codeParams, pathParams, userIdField } from '../../validators.ts';
import type { RoomServices } from '../services.ts';
import { chatActs, chatRefusal, checkMessageText, checkStructuredText, readWirePayload } from './rules.ts';
import {
  addMessage,
  block,
  blockedBy,
  fileReport,
  findMessage,
  messageJson,
  messagesJson,
  unblock,
} from './store.ts';
import { findRoom, insider, nameInRoom } from '../room/index.ts';

// Room chat, and the user-safety calls beside it: blocking people and reporting content.

const REPORT_TARGETS = ['post', 'comment', 'rating', 'dm_message', 'profile', 'room'] as const;
const reasonField = { type: ['string', 'null'], maxLength: 500 } as const;

interface MessageBody {
  text: string;
  type?: 'user' | 'emoji';
  reply_to_id?: string | null;
  wire_payload?: Record<string, unknown> | null;
}

interface ReportBody {
  target_type: (typeof REPORT_TARGETS)[number];
  target_id: string;
  reason?: string | null;
}

const cleanReason = (r: string | null | undefined) => r?.trim() || null;

export function registerChat(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;
  const { news } = services;

  app.get<{ Params: { code: string } }>(
    '/zeyo-api/rooms/:code/messages',
    { schema: { params: codeParams } },
    async (req) => messagesJson(db, insider(db, req).room.code, ctx.origin),
  );

  app.post<{ Params: { code: string }; Body: MessageBody }>(
    '/zeyo-api/rooms/:code/messages',
    {
      schema: {
        params: codeParams,
        body: bodySchema(
          {
            text: { type: 'string', maxLength: 16000 },
            type: { enum: ['user', 'emoji'] },
            reply_to_id: { type: ['string', 'null'], maxLength: 64 },
            wire_payload: { type: ['object', 'null'] },
          },
          ['text'],
        ),
      },
    },
    async (req) => {
      const { user, room, member, standing } = insider(db, req);
      const b = req.body;
      const text = checkMessageText(b.text);
      if (!text.ok) throw badRequest(text.reason);
      const now = ctx.now().getTime();
      const wire = readWirePayload(b.wire_payload, now);
      if (!wire.ok) throw badRequest(wire.reason);
      const shape = checkStructuredText(text.text, now);
      if (shape) throw badRequest(shape);
      const replyTo = b.reply_to_id ?? null;
      if (replyTo !== null && !findMessage(db, room.code, replyTo)) {
        throw badRequest('Ответить можно только на сообщение этой комнаты.');
      }
      for (const act of chatActs(text.text, wire.wire)) {
        const named = act.kind === 'poll_close' ? act.pollId : act.kind === 'note_delete' ? act.noteId : null;
        const author =
          named === null ? null : (findMessage(db, room.code, named.toLowerCase())?.user_id ?? null);
        const refusal = chatRefusal(act, { userId: user.id, owner: standing.owner }, author);
        if (refusal) throw new HttpError(403, refusal);
      }
      const row = addMessage(
        db,
        room.code,
        {
          user_id: user.id,
          display_name: nameInRoom(member, user.name),
          text: text.text,
          type: b.type ?? 'user',
          wire_payload: wire.wire,
          reply_to_id: replyTo,
        },
        ctx.now(),
      );
      news.message(room.code, row);
      return [messageJson(row, ctx.origin)];
    },
  );

  app.post<{ Params: { code: string; message: string }; Body: { reason?: string | null } }>(
    '/zeyo-api/rooms/:code/messages/:message/report',
    {
      schema: {
        params: pathParams({ code: 64, message: 64 }),
        body: bodySchema({ reason: reasonField }),
      },
    },
    async (req, reply) => {
      const { user, room } = insider(db, req);
      const message = findMessage(db, room.code, req.params.message);
      if (!message) throw notFound('Такого сообщения в комнате нет.');
      if (message.user_id === null) throw badRequest('На сообщения сервиса не жалуются.');
      if (message.user_id === user.id) throw new HttpError(403, 'На своё сообщение пожаловаться нельзя.');
      fileReport(
        db,
        {
          reporter_id: user.id,
          target_type: 'room_message',
          target_id: message.id,
          context_id: room.code,
          reason: cleanReason(req.body?.reason),
        },
        ctx.now(),
      );
      return reply.code(204).send();
    },
  );

  app.get('/zeyo-api/users/me/blocks', async (req) =>
    blockedBy(db, currentUser(req).id).map((b) => ({
      user: { id: b.id, name: b.name, username: b.username, avatar_url: avatarUrl(ctx.origin, b.avatar_id) },
      created_at: b.created_at,
    })),
  );

  const blockTarget = (req: {
    params: { user: string };
    user: Parameters<typeof currentUser>[0]['user'];
  }) => {
    const me = currentUser(req);
    const other = req.params.user;
    if (other === me.id) throw new HttpError(403, 'Себя заблокировать нельзя.');
    if (!getUser(db, other)) throw notFound('Нет такого пользователя.');
    return { me, other };
  };

  app.post<{ Params: { user: string } }>(
    '/zeyo-api/users/:user/block',
    { schema: { params: pathParams({ user: 128 }) } },
    async (req, reply) => {
      const { me, other } = blockTarget(req);
      block(db, me.id, other, ctx.now());
      return reply.code(204).send();
    },
  );

  app.delete<{ Params: { user: string } }>(
    '/zeyo-api/users/:user/block',
    { schema: { params: pathParams({ user: 128 }) } },
    async (req, reply) => {
      const { me, other } = blockTarget(req);
      unblock(db, me.id, other);
      return reply.code(204).send();
    },
  );

  app.post<{ Body: ReportBody }>(
    '/zeyo-api/reports',
    {
      schema: {
        body: bodySchema(
          { target_type: { enum: REPORT_TARGETS }, target_id: userIdField, reason: reasonField },
          ['target_type', 'target_id'],
        ),
      },
    },
    async (req, reply) => {
      const me = currentUser(req);
      const b = req.body;
      // What this service keeps itself is checked; other kinds are filed for the moderators as given.
      if (b.target_type === 'room') {
        const room = findRoom(db, b.target_id.toUpperCase());
        if (!room) throw notFound('Комната не найдена.');
        if (room.host_id === me.id) throw new HttpError(403, 'На свою комнату пожаловаться нельзя.');
      }
      if (b.target_type === 'profile') {
        if (!getUser(db, b.target_id)) throw notFound('Нет такого пользователя.');
        if (b.target_id === me.id) throw new HttpError(403, 'На свой профиль пожаловаться нельзя.');
      }
      fileReport(
        db,
        {
          reporter_id: me.id,
          target_type: b.target_type,
          target_id: b.target_type === 'room' ? b.target_id.toUpperCase() : b.target_id,
          context_id: null,
          reason: cleanReason(b.reason),
        },
        ctx.now(),
      );
      return reply.code(204).send();
    },
  );
}
