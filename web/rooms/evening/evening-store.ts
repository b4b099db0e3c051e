// The picture of the evening, offered after leaving a room: at most once per evening and only while
// the evening is fresh. The service may still be drawing it right after the leave, so a look that
// finds nothing is tried once more a little later.
import { defineStore, type Store } from '../../kit/store';
import type { SafeStorage } from '../../kit/local-store';
import type { Evening } from './records';

export const LAST_SHOWN_KEY = 'zeyo.evening.lastShownID';
export const FIRST_LOOK_MS = 1200;
export const SECOND_LOOK_MS = 3000;
export const FRESH_FOR_MS = 12 * 3_600_000;

export interface EveningCard {
  id: string;
  picture: Blob;
  url: string;
}

export interface EveningState {
  card: EveningCard | null;
  /** Looks for the card after a leave, unless a look is running or a card is shown. */
  lookAfterLeave(): Promise<void>;
  /** Closes the card and lets its picture go. */
  close(): void;
}

export interface EveningDeps {
  latest(): Promise<Evening | null>;
  picture(id: string): Promise<Blob | null>;
  storage: SafeStorage;
  now(): number;
  wait(ms: number): Promise<void>;
  objectUrl(b: Blob): string;
  revoke(url: string): void;
}

/** Whether the bytes start as a JPEG does: the service's answer is not trusted to be one. */
export async function isJpeg(b: Blob): Promise<boolean> {
  if (b.size < 3) return false;
  const head = new Uint8Array(await b.slice(0, 3).arrayBuffer());
  return head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff;
}

type Look = 'shown' | 'nothing' | 'not-found';

export function createEveningStore(deps: EveningDeps): Store<EveningState> {
  let looking = false;

  async function look(set: (p: Partial<EveningState>) => void): Promise<Look> {
    try {
      const evening = await deps.latest();
      if (!evening) return 'not-found';
      const started = Date.parse(evening.started_at);
      if (!Number.isFinite(started) || deps.now() - started >= FRESH_FOR_MS) return 'nothing';
      if (evening.id === deps.storage.read(LAST_SHOWN_KEY)) return 'nothing';
      const picture = await deps.picture(evening.id);
      if (!picture || !(await isJpeg(picture))) return 'not-found';
      deps.storage.write(LAST_SHOWN_KEY, evening.id);
      set({ card: { id: evening.id, picture, url: deps.objectUrl(picture) } });
      return 'shown';
    } catch {
      return 'not-found';
    }
  }

  return defineStore<EveningState>((set, get) => ({
    card: null,
    async lookAfterLeave() {
      if (looking || get().card) return;
      looking = true;
      try {
        await deps.wait(FIRST_LOOK_MS);
        if ((await look(set)) !== 'not-found') return;
        await deps.wait(SECOND_LOOK_MS);
        await look(set);
      } finally {
        looking = false;
      }
    },
    close() {
      const card = get().card;
      if (!card) return;
      deps.revoke(card.url);
      set({ card: null });
    },
  }));
}
