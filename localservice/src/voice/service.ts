import { createHmac } from 'node:crypto';
import { liveTokenHashes } from '../auth/index.ts';
import type { AppContext } from '../context.ts';
import { originAllowed } from '../origins.ts';
import { activeBan, getUser } from '../users/index.ts';
import type { Refusal } from './room.ts';
import { VoiceServer } from './server.ts';
import { newVoiceKeys, type VoiceClaims, type VoiceKeys } from './tokens.ts';

// One voice server per running service, started when the first voice token is asked for.

/** Whether a user may be in a room now; the rooms answer it, voice only asks. */
export type MayUseRoom = (roomCode: string, userId: string) => boolean;

export class VoiceService {
  /** The keys tokens are signed with in this run: made at start, held only in memory. */
  readonly keys: VoiceKeys = newVoiceKeys();
  private server: Promise<VoiceServer> | undefined;

  constructor(
    private readonly ctx: AppContext,
    private readonly mayUseRoom: MayUseRoom,
  ) {}

  /** Names a sign-in (by its access token's hash) inside voice tokens without revealing anything of it. */
  session(accessTokenHash: string): string {
    return createHmac('sha256', this.keys.secret)
      .update(`sign-in\n${accessTokenHash}`)
      .digest('base64url')
      .slice(0, 32);
  }

  /**
   * Why a voice token's holder may not be in its room's voice now, or null: the account must still
   * exist and not be banned, the sign-in the token was asked with must still be valid, and the room
   * must admit the user by the same rule as the token route.
   */
  refusal(claims: VoiceClaims): Refusal | null {
    const { db } = this.ctx;
    const now = this.ctx.now();
    const user = getUser(db, claims.identity);
    if (!user) return { status: 401, reason: 'no such account' };
    if (activeBan(user, now)) return { status: 403, reason: 'account banned' };
    const signedIn = liveTokenHashes(db, user.id, now).some((h) => this.session(h) === claims.session);
    if (!signedIn) return { status: 401, reason: 'signed out' };
    if (!this.mayUseRoom(claims.room, user.id))
      return { status: 403, reason: 'not a participant of this room' };
    return null;
  }

  /** Checks every voice connection against its account now (after a ban, a sign-out everywhere, a deletion). */
  recheck(): void {
    void this.running()
      ?.then((voice) => voice.recheck())
      .catch(() => {});
  }

  start(): Promise<VoiceServer> {
    if (!this.server) {
      const { ctx } = this;
      const s = VoiceServer.start({
        host: ctx.settings.host,
        keys: this.keys,
        refusal: (claims) => this.refusal(claims),
        // Pages served by the service itself, and the origins allowed to call it.
        originAllowed: (origin) =>
          origin === undefined ||
          ctx.settings.corsOrigins.includes(origin) ||
          originAllowed(origin, { host: new URL(ctx.origin).host }, []) ||
          origin === ctx.origin.replace('127.0.0.1', 'localhost'),
      });
      s.catch(() => {
        if (this.server === s) this.server = undefined;
      });
      this.server = s;
    }
    return this.server;
  }

  /** The voice server if it runs; removals and mutes need nothing from one that never started. */
  running(): Promise<VoiceServer> | undefined {
    return this.server;
  }

  async stop(): Promise<void> {
    const s = this.server;
    this.server = undefined;
    if (s) await (await s).close();
  }
}
