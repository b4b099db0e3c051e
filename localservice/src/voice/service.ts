import { createHmac } from 'node:crypto';
import { liveTokenHashes } from '../auth/store.ts';
import type { AppContext } from '../context.ts';
import { originAllowed } from '../origins.ts';
import { mayUseRoom } from '../rooms/rules.ts';
import { findRoom, standing } from '../rooms/store.ts';
import { activeBan, getUser } from '../users/store.ts';
import type { Refusal } from './room.ts';
import { VoiceServer } from './server.ts';
import { newVoiceKeys, type VoiceClaims, type VoiceKeys } from './tokens.ts';

// One voice server per running service, started when the first voice token is asked for.

const keys = new WeakMap<AppContext, VoiceKeys>();
const servers = new WeakMap<AppContext, Promise<VoiceServer>>();

/** The keys tokens are signed with in this run: made at start, held only in memory. */
export function voiceKeysOf(ctx: AppContext): VoiceKeys {
  let k = keys.get(ctx);
  if (!k) keys.set(ctx, (k = newVoiceKeys()));
  return k;
}

/** Names a sign-in (by its access token's hash) inside voice tokens without revealing anything of it. */
export function voiceSession(ctx: AppContext, accessTokenHash: string): string {
  return createHmac('sha256', voiceKeysOf(ctx).secret)
    .update(`sign-in\n${accessTokenHash}`)
    .digest('base64url')
    .slice(0, 32);
}

/**
 * Why a voice token's holder may not be in its room's voice now, or null: the account must still
 * exist and not be banned, the sign-in the token was asked with must still be valid, and the room
 * must admit the user by the same rule as the token route.
 */
export function voiceRefusal(ctx: AppContext, claims: VoiceClaims): Refusal | null {
  const { db } = ctx;
  const now = ctx.now();
  const user = getUser(db, claims.identity);
  if (!user) return { status: 401, reason: 'no such account' };
  if (activeBan(user, now)) return { status: 403, reason: 'account banned' };
  const signedIn = liveTokenHashes(db, user.id, now).some((h) => voiceSession(ctx, h) === claims.session);
  if (!signedIn) return { status: 401, reason: 'signed out' };
  const room = findRoom(db, claims.room);
  if (!room || !mayUseRoom(standing(db, room, user.id))) {
    return { status: 403, reason: 'not a participant of this room' };
  }
  return null;
}

/** Checks every voice connection against its account now (after a ban, a sign-out everywhere, a deletion). */
export function recheckVoice(ctx: AppContext): void {
  void runningVoiceServer(ctx)
    ?.then((voice) => voice.recheck())
    .catch(() => {});
}

export function voiceServerOf(ctx: AppContext): Promise<VoiceServer> {
  let s = servers.get(ctx);
  if (!s) {
    s = VoiceServer.start({
      host: ctx.settings.host,
      keys: voiceKeysOf(ctx),
      refusal: (claims) => voiceRefusal(ctx, claims),
      // Pages served by the service itself, and the origins allowed to call it.
      originAllowed: (origin) =>
        origin === undefined ||
        ctx.settings.corsOrigins.includes(origin) ||
        originAllowed(origin, { host: new URL(ctx.origin).host }, []) ||
        origin === ctx.origin.replace('127.0.0.1', 'localhost'),
    });
    s.catch(() => servers.delete(ctx));
    servers.set(ctx, s);
  }
  return s;
}

/** The voice server if it runs; removals and mutes need nothing from one that never started. */
export const runningVoiceServer = (ctx: AppContext): Promise<VoiceServer> | undefined => servers.get(ctx);

export async function stopVoiceServer(ctx: AppContext): Promise<void> {
  const s = servers.get(ctx);
  servers.delete(ctx);
  if (s) await (await s).close();
}
