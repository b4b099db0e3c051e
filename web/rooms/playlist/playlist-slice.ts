// The room's playlist and the film matched to its current video. The service may still be matching
// when asked, so the film is asked for a few times, unless a person has decided it.
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';
import { sleep } from '../timers';
import { byPosition } from '../types';

export const FILM_ATTEMPTS = 3;
export const FILM_RETRY_MS = 3000;

// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface PlaylistOps {}

export interface PlaylistSlice extends RoomSlice<PlaylistOps> {
  fetchFilm(scope: JoinScope, attempts?: number): Promise<void>;
}

export function createPlaylistSlice(ctx: SliceContext): PlaylistSlice {
  const { api, timers } = ctx;

  async function fetchFilm(scope: JoinScope, attempts = FILM_ATTEMPTS): Promise<void> {
    for (let attempt = 0; attempt < attempts; attempt++) {
      if (attempt > 0) await sleep(timers, FILM_RETRY_MS);
      if (!scope.current()) return;
      const ticket = ctx.ticket('film');
      const film = await api.currentFilm(scope.code).catch(() => null);
      if (!scope.current()) return;
      if (!film) continue;
      ctx.accept(scope, 'film', ticket, film);
      if (film.film || film.match_source === 'manual') return;
    }
  }

  /** On entering, failures are ignored; later ones may tell that the user is out of the room. */
  const fetchQueue = (scope: JoinScope, entering: boolean) =>
    ctx.refetch(scope, 'queue', async (code) => byPosition(await api.queue(code)), entering);

  return {
    initial: { queue: [], film: null },
    fetchFilm,
    ops: {},

    frames: {
      ROOM_QUEUE_UPDATED: ({ items }) => ctx.announce('queue', byPosition(items)),
      ROOM_CURRENT_FILM_CHANGED: (_f, scope) => void fetchFilm(scope),
    },

    enter(scope) {
      void fetchFilm(scope);
      fetchQueue(scope, true);
    },

    connected(scope) {
      fetchQueue(scope, false);
      void fetchFilm(scope, 1);
    },
  };
}
