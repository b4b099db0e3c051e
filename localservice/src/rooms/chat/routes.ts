import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../context.ts';
import { badRequest, HttpError, notFound } from '../../http-errors.ts';
import { bodySchema, codeParams, pathParams } from '../../validators.ts';
import type { RoomServices } from '../services.ts';
import { chatActs, chatRefusal, checkMessageText, checkStructuredText, readWirePayload } from './rules.ts';
import { addMessage, findMessage, messageJson, messagesJson } from './store.ts';
import { insider, nameInRoom } from '../room/index.ts';

// Room chat: its messages, and reports of them (filed with the safety desk the rooms are handed).

const reasonField = { type: ['string', 'null'], maxLength: 500 } as const;

interface MessageBody {
  text: string;
  type?: 'user' | 'emoji';
  reply_to_id?: string | null;
  wire_payload?: Record<string, unknown> | null;
}

const cleanReason = (r: string | null | undefined) => r?.trim() || null;

export function registerChat(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { db } = ctx;
  const { news, reports } = services;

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
      reports.file(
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
}
