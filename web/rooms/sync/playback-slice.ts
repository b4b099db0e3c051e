// The room's playback as the service numbers it: state frames taken only when newer, changes sent
// with the state they were based on, and the clock samples the positions are computed with.
import { ApiError, errorText } from '../../core/api';
import type { PlaybackOp } from '../api';
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';
import type { PlaybackState } from './records';

export const NO_RIGHT = 'Ведущий не выдал вам это право.';

export type OnConflict = 'retry' | 'yield';

/**
 * Changes of the room's playback; each answers null or the sentence saying why it failed. A stale base
 * is retried once on a fresh one, unless `onConflict` is `yield`: then a conflict means someone else
 * changed the room first, which is taken as done.
 */
export interface PlaybackOps {
  play(seconds: number, onConflict?: OnConflict): Promise<string | null>;
  pause(seconds: number): Promise<string | null>;
  /** Moves to `seconds`, playing from there or paused there. */
  seek(seconds: number, playing: boolean): Promise<string | null>;
  /** Seeks keeping the play state; a failure goes to the error line. */
  seekTo(seconds: number): Promise<void>;
}

/**
 * Whether a state replaces the held one: a newer or equal number, or a newer video.
 * An equal number is taken again so a repeated announcement can correct a local guess.
 */
export function acceptsState(held: PlaybackState | null, next: PlaybackState): boolean {
  if (!held) return true;
  return next.seq >= held.seq || next.media_epoch > held.media_epoch;
}

export function createPlaybackSlice(
  ctx: SliceContext,
  events: { newMedia(scope: JoinScope): void },
): RoomSlice<PlaybackOps> {
  const { get, set, api } = ctx;

  /** Takes a state from a frame or an answer when it is newer than the held one. */
  function take(state: PlaybackState, scope: JoinScope): void {
    const held = get().playback;
    if (!acceptsState(held, state)) return;
    set({ playback: state });
    if (held && state.media_epoch > held.media_epoch) events.newMedia(scope);
  }

  const onState = ({ state }: { state: PlaybackState }, scope: JoinScope) => take(state, scope);

  /** Sends one change; only the operations below pair an op with its play state. */
  async function change(
    op: PlaybackOp,
    playing: boolean,
    seconds: number,
    onConflict: OnConflict = 'retry',
  ): Promise<string | null> {
    const scope = ctx.held();
    if (!scope) return null;
    for (let attempt = 1; attempt <= 2; attempt++) {
      try {
        const held = get().playback;
        const base = attempt === 1 && held ? held : await api.playback(scope.code);
        const state = await api.updatePlayback(scope.code, {
          is_playing: playing,
          position_seconds: Math.max(0, seconds),
          op,
          base_seq: base.seq,
          media_epoch: base.media_epoch ?? 0,
        });
        // A broadcast of a later change may have come in before this answer.
        scope.ifCurrent(() => take(state, scope));
        return null;
      } catch (e) {
        if (e instanceof ApiError && e.status === 409 && attempt === 1) {
          if (onConflict === 'yield') return null;
          continue;
        }
        const out = await ctx.outOfRoom(scope, e);
        if (out) return out;
        if (e instanceof ApiError && e.status === 403) return NO_RIGHT;
        return errorText(e);
      }
    }
    return null;
  }

  const ops: PlaybackOps = {
    play: (seconds, onConflict) => change('play', true, seconds, onConflict),
    pause: (seconds) => change('pause', false, seconds),
    seek: (seconds, playing) => change('seek', playing, seconds),

    async seekTo(seconds) {
      const scope = ctx.held();
      const failure = await ops.seek(seconds, get().playback?.is_playing ?? false);
      if (failure && scope) scope.ifCurrent(() => set({ error: `Не удалось перемотать. ${failure}` }));
    },
  };

  return {
    initial: { playback: null },
    ops,

    frames: {
      STATE_SNAPSHOT: onState,
      STATE_BROADCAST: onState,
      TIME_SYNC_ACK: (f) => ctx.clock.addSample(f.clientSentMs, f.serverRecvMs, f.serverSendMs),
    },
  };
}
