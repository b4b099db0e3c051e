import type { FastifyInstance } from 'fastify';
import { currentUser } from '../auth/guard.ts';
import type { AppContext } from '../context.ts';
import { HttpError, badRequest, notFound } from '../http-errors.ts';
import { decodeAvatar, replaceAvatar, AVATAR_MAX_BYTES } from './avatars.ts';
import { checkBirthDate, checkTagSyntax, cleanName, NAME_RULE, TAG_TAKEN } from './rules.ts';
import { findUserByUsername, getUser, userJson } from './store.ts';

interface ProfilePatch {
  name?: string;
  username?: string;
  birth_date?: string;
  avatar_base64?: string | null;
}

// Base64 grows a picture by a third; leave room for the other fields.
const PROFILE_BODY_LIMIT = Math.ceil((AVATAR_MAX_BYTES * 4) / 3) * 2;

export function registerAccount(app: FastifyInstance, ctx: AppContext): void {
  const me = (req: Parameters<typeof currentUser>[0]) =>
    userJson(getUser(ctx.db, currentUser(req).id)!, ctx.origin);

  app.get('/zeyo-api/auth/me', async (req) => me(req));

  app.patch<{ Body: ProfilePatch }>(
    '/zeyo-api/users/me',
    {
      bodyLimit: PROFILE_BODY_LIMIT,
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          properties: {
            name: { type: 'string', maxLength: 200 },
            username: { type: 'string', maxLength: 200 },
            birth_date: { type: 'string', maxLength: 32 },
            avatar_base64: { type: ['string', 'null'] },
          },
        },
      },
    },
    async (req) => {
      const user = currentUser(req);
      const body = req.body;
      const changes: { name?: string; username?: string; birth_date?: string } = {};
      if (body.name !== undefined) {
        const name = cleanName(body.name);
        if (!name) throw badRequest(NAME_RULE);
        changes.name = name;
      }
      if (body.username !== undefined) {
        const check = checkTagSyntax(body.username);
        if (!check.ok) throw badRequest(check.reason);
        const holder = findUserByUsername(ctx.db, check.tag);
        if (holder && holder.id !== user.id) throw new HttpError(409, TAG_TAKEN);
        changes.username = check.tag;
      }
      if (body.birth_date !== undefined) {
        const check = checkBirthDate(body.birth_date, ctx.now());
        if (!check.ok) throw badRequest(check.reason);
        changes.birth_date = check.date;
      }
      // Decode before writing anything, so a bad picture leaves the profile untouched.
      const picture = typeof body.avatar_base64 === 'string' ? decodeAvatar(body.avatar_base64) : null;
      ctx.db.transaction(() => {
        ctx.db
          .prepare(
            `UPDATE users SET name = COALESCE(?, name), username = COALESCE(?, username),
             birth_date = COALESCE(?, birth_date) WHERE id = ?`,
          )
          .run(changes.name ?? null, changes.username ?? null, changes.birth_date ?? null, user.id);
        if (body.avatar_base64 !== undefined) replaceAvatar(ctx.db, user.id, picture, ctx.now());
        ctx.db
          .prepare(
            `UPDATE users SET profile_completed = 1
             WHERE id = ? AND name IS NOT NULL AND username IS NOT NULL AND birth_date IS NOT NULL`,
          )
          .run(user.id);
      })();
      return me(req);
    },
  );

  app.post('/zeyo-api/auth/me/dissemination-consent', async (req) => {
    ctx.db.prepare('UPDATE users SET dissemination_consent = 1 WHERE id = ?').run(currentUser(req).id);
    return me(req);
  });

  app.delete('/zeyo-api/auth/me', async (req, reply) => {
    // Tokens, pictures, tickets and memberships go with the row (foreign keys cascade).
    ctx.db.prepare('DELETE FROM users WHERE id = ?').run(currentUser(req).id);
    return reply.code(204).send();
  });

  app.get<{ Querystring: { username: string } }>(
    '/zeyo-api/auth/username-available',
    {
      schema: {
        querystring: {
          type: 'object',
          required: ['username'],
          properties: { username: { type: 'string', maxLength: 200 } },
        },
      },
    },
    async (req) => {
      const check = checkTagSyntax(req.query.username);
      if (!check.ok) return { available: false, reason: check.reason };
      const holder = findUserByUsername(ctx.db, check.tag);
      if (holder && holder.id !== currentUser(req).id) return { available: false, reason: TAG_TAKEN };
      return { available: true, reason: null };
    },
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-media/avatars/:id',
    {
      config: { auth: 'none' },
      schema: { params: { type: 'object', properties: { id: { type: 'string', maxLength: 64 } } } },
    },
    async (req, reply) => {
      const row = ctx.db.prepare('SELECT content_type, data FROM avatars WHERE id = ?').get(req.params.id) as
        { content_type: string; data: Buffer } | undefined;
      if (!row) throw notFound('Картинка не найдена.');
      return reply
        .header('Content-Type', row.content_type)
        .header('Cache-Control', 'public, max-age=31536000, immutable')
        .header('X-Content-Type-Options', 'nosniff')
        .header('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'")
        .header('Cross-Origin-Resource-Policy', 'cross-origin')
        .send(row.data);
    },
  );
}
