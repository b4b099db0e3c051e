// The account's own calls: profile, consent, tag checks and deleting the account.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { HttpError, badRequest, notFound } from '../http-errors.ts';
import { bodySchema, pathParams } from '../validators.ts';
import { currentUser } from './current.ts';
import type { UserServices } from './services.ts';
import { AVATAR_MAX_BYTES, decodeAvatar } from './avatars.ts';
import { checkAccountName, checkBirthDate, checkTagSyntax, TAG_TAKEN } from './rules.ts';
import {
  avatarFile,
  deleteUser,
  findUserByTagKey,
  getUser,
  grantConsent,
  updateProfile,
  userJson,
  type ProfileChanges,
} from './store.ts';

interface ProfilePatch {
  name?: string;
  username?: string;
  birth_date?: string;
  avatar_base64?: string | null;
}

// Base64 grows a picture by a third; leave room for the other fields.
const PROFILE_BODY_LIMIT = Math.ceil((AVATAR_MAX_BYTES * 4) / 3) * 2;

export function registerAccount(app: FastifyInstance, ctx: AppContext, services: UserServices): void {
  const { db } = ctx;
  const me = (req: Parameters<typeof currentUser>[0]) =>
    userJson(getUser(db, currentUser(req).id)!, ctx.origin);

  app.get('/zeyo-api/auth/me', async (req) => me(req));

  app.patch<{ Body: ProfilePatch }>(
    '/zeyo-api/users/me',
    {
      bodyLimit: PROFILE_BODY_LIMIT,
      schema: {
        body: bodySchema({
          name: { type: 'string', maxLength: 200 },
          username: { type: 'string', maxLength: 200 },
          birth_date: { type: 'string', maxLength: 32 },
          avatar_base64: { type: ['string', 'null'] },
        }),
      },
    },
    async (req) => {
      const user = currentUser(req);
      const body = req.body;
      // Every field is checked before anything is written, so one bad field leaves the profile as it was.
      const changes: ProfileChanges = {};
      if (body.name !== undefined) {
        const check = checkAccountName(body.name);
        if (!check.ok) throw badRequest(check.reason);
        changes.name = check.name;
      }
      if (body.username !== undefined) {
        const check = checkTagSyntax(body.username);
        if (!check.ok) throw badRequest(check.reason);
        const holder = findUserByTagKey(db, check.tag);
        if (holder && holder.id !== user.id) throw new HttpError(409, TAG_TAKEN);
        changes.username = check.tag;
      }
      if (body.birth_date !== undefined) {
        const check = checkBirthDate(body.birth_date, ctx.now());
        if (!check.ok) throw badRequest(check.reason);
        changes.birth_date = check.date;
      }
      if (body.avatar_base64 !== undefined) {
        changes.avatar = body.avatar_base64 === null ? null : decodeAvatar(body.avatar_base64);
      }
      updateProfile(db, user.id, changes, ctx.now());
      return me(req);
    },
  );

  app.post('/zeyo-api/auth/me/dissemination-consent', async (req) => {
    grantConsent(db, currentUser(req).id);
    return me(req);
  });

  app.delete('/zeyo-api/auth/me', async (req, reply) => {
    deleteUser(db, currentUser(req).id);
    services.accountChanged();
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
      const holder = findUserByTagKey(db, check.tag);
      if (holder && holder.id !== currentUser(req).id) return { available: false, reason: TAG_TAKEN };
      return { available: true, reason: null };
    },
  );

  app.get<{ Params: { id: string } }>(
    '/zeyo-media/avatars/:id',
    { config: { auth: 'none' }, schema: { params: pathParams({ id: 64 }) } },
    async (req, reply) => {
      const file = avatarFile(db, req.params.id);
      if (!file) throw notFound('Картинка не найдена.');
      return reply
        .header('Content-Type', file.content_type)
        .header('Cache-Control', 'public, max-age=31536000, immutable')
        .header('X-Content-Type-Options', 'nosniff')
        .header('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'")
        .header('Cross-Origin-Resource-Policy', 'cross-origin')
        .send(file.data);
    },
  );
}
