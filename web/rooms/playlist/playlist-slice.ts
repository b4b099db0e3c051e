// The room's playlist and the film matched to its current video. The service may still be matching
// when asked, so the film is asked for a few times, unless a person has decided it.
import { ApiError, errorText } from '../../core/api';
import { hostOperation, ROOM_CLOSED } from '../host-operation';
import type { JoinScope, RoomSlice, SliceContext } from '../room-state';
import { sleep } from '../timers';
import { byPosition, type NewQueueItem, type QueueItem } from './records';

export const FILM_ATTEMPTS = 3;
export const FILM_RETRY_MS = 3000;
export const NO_VIDEO_RIGHT = 'Менять плейлист может ведущий или тот, кому он дал право на смену видео.';

export interface PlaylistOps {
  enqueue(item: NewQueueItem): Promise<string | null>;
  removeFromQueue(itemId: string): Promise<string | null>;
  reorderQueue(itemId: string, targetPosition: number): Promise<string | null>;
  setFilm(filmId: string | null): Promise<string | null>;
}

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

  /** The playlist operations' rule: the answer replaces the playlist; a 403 is the missing right. */
  async function change(
    action: string,
    call: (code: string) => Promise<QueueItem[]>,
  ): Promise<string | null> {
    const scope = ctx.held();
    if (!scope) return ROOM_CLOSED;
    const ticket = ctx.ticket('queue');
    try {
      ctx.accept(scope, 'queue', ticket, byPosition(await call(scope.code)));
      return null;
    } catch (e) {
      const out = await ctx.outOfRoom(scope, e);
      if (out) return out;
      if (e instanceof ApiError && e.status === 403) return NO_VIDEO_RIGHT;
      return `Не удалось ${action}. ${errorText(e)}`;
    }
  }

  return {
    initial: { queue: [], film: null },
    fetchFilm,
    ops: {
      enqueue: (item) => change('добавить видео', (code) => api.enqueue(code, item)),
      removeFromQueue: (itemId) => change('убрать видео', (code) => api.queueRemove(code, itemId)),
      reorderQueue: (itemId, target) =>
        change('поменять порядок', (code) => api.queueReorder(code, itemId, target)),
      setFilm(filmId) {
        const ticket = ctx.ticket('film');
        return hostOperation(
          ctx,
          'поменять фильм',
          (code) => api.setCurrentFilm(code, filmId),
          (film, scope) => ctx.accept(scope, 'film', ticket, film),
        );
      },
    },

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
