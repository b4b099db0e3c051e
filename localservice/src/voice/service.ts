import type { AppContext } from '../context.ts';
import { originAllowed } from '../origins.ts';
import { mayUseRoom } from '../rooms/rules.ts';
import { findRoom, standing } from '../rooms/store.ts';
import { VoiceServer } from './server.ts';
import { newVoiceKeys, type VoiceKeys } from './tokens.ts';

// One voice server per running service, started when the first voice token is asked for.

const keys = new WeakMap<AppContext, VoiceKeys>();
const servers = new WeakMap<AppContext, Promise<VoiceServer>>();

/** The keys tokens are signed with in this run: made at start, held only in memory. */
export function voiceKeysOf(ctx: AppContext): VoiceKeys {
  let k = keys.get(ctx);
  if (!k) keys.set(ctx, (k = newVoiceKeys()));
  return k;
}

/** Whether the user may be in the room's voice now: by the same rule as the token route. */
export function voiceMember(ctx: AppContext, code: string, identity: string): boolean {
  const room = findRoom(ctx.db, code);
  return room !== null && mayUseRoom(standing(ctx.db, room, identity));
}

export function voiceServerOf(ctx: AppContext): Promise<VoiceServer> {
  let s = servers.get(ctx);
  if (!s) {
    s = VoiceServer.start({
      host: ctx.settings.host,
      keys: voiceKeysOf(ctx),
      isMember: (room, identity) => voiceMember(ctx, room, identity),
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
