// "Watched" answers wait here, per user, until the service has taken them: an answer given offline
// is not lost, and each is sent once. One flush at a time, so two never race for the same film.
import { ApiError, NetworkError } from '../../core/api';
import type { SafeStorage } from '../../kit/local-store';

export const pendingKey = (userId: string) => `zeyo.pendingWatched.${userId}`;

export interface PendingWatchedDeps {
  storage: SafeStorage;
  userId(): string | null;
  send(filmId: string, watched: boolean): Promise<void>;
}

export interface PendingWatched {
  /** Keeps the answer (a newer one for the film replaces it) and tries to send what waits. */
  record(filmId: string, watched: boolean): void;
  /** Sends what waits, in order; resolves when this flush (and one asked for meanwhile) is over. */
  flush(): Promise<void>;
}

/** Failures that may pass: the answer stays for a later flush. */
export function mayPass(e: unknown): boolean {
  if (e instanceof NetworkError) return true;
  if (!(e instanceof ApiError)) return false;
  const s = e.status;
  return s === 401 || s === 408 || s === 429 || s >= 500;
}

function readMap(storage: SafeStorage, key: string): Map<string, boolean> {
  const map = new Map<string, boolean>();
  let raw: unknown = null;
  try {
    raw = JSON.parse(storage.read(key) ?? 'null');
  } catch {
    return map;
  }
  if (raw && typeof raw === 'object' && !Array.isArray(raw)) {
    for (const [film, answer] of Object.entries(raw)) if (typeof answer === 'boolean') map.set(film, answer);
  }
  return map;
}

function writeMap(storage: SafeStorage, key: string, map: Map<string, boolean>): void {
  if (map.size === 0) storage.remove(key);
  else storage.write(key, JSON.stringify(Object.fromEntries(map)));
}

export function createPendingWatched({ storage, userId, send }: PendingWatchedDeps): PendingWatched {
  let running: Promise<void> | null = null;
  let again = false;

  async function sendAll(user: string): Promise<void> {
    const key = pendingKey(user);
    for (const [film, answer] of readMap(storage, key)) {
      try {
        await send(film, answer);
      } catch (e) {
        if (mayPass(e)) return;
      }
      // Sent, or refused for good: gone, unless a newer answer came in meanwhile.
      const now = readMap(storage, key);
      if (now.get(film) === answer) {
        now.delete(film);
        writeMap(storage, key, now);
      }
    }
  }

  function flush(): Promise<void> {
    if (running) {
      again = true;
      return running;
    }
    const user = userId();
    if (!user) return Promise.resolve();
    running = (async () => {
      try {
        do {
          again = false;
          await sendAll(user);
        } while (again);
      } finally {
        running = null;
      }
    })();
    return running;
  }

  return {
    record(filmId, watched) {
      const user = userId();
      if (!user) {
        send(filmId, watched).catch(() => {});
        return;
      }
      const key = pendingKey(user);
      const map = readMap(storage, key);
      map.delete(filmId);
      map.set(filmId, watched);
      writeMap(storage, key, map);
      void flush();
    },
    flush,
  };
}
