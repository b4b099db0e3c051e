// What the participants panel needs of voice: who speaks now, and how loud each participant plays
// for this user. Volumes are kept per computer (0 to 1, by user id); voice itself reads them from
// here when it plays someone, and reports the speakers it hears.
import { defineStore, type Store } from '../../kit/store';
import { localArea, type SafeStorage } from '../../kit/local-store';

export const VOLUMES_KEY = 'zeyo.voice.volumes';

export interface VoicePeopleState {
  /** User id → volume from 0 to 1; a participant without an entry plays at 1. */
  volumes: Readonly<Record<string, number>>;
  /** User ids speaking now. */
  speakers: ReadonlySet<string>;
  setVolume(userId: string, volume: number): void;
  setSpeakers(ids: Iterable<string>): void;
}

const isVolume = (v: unknown): v is number => typeof v === 'number' && v >= 0 && v <= 1;

/** The stored map, without entries that are not volumes; anything unreadable is no map at all. */
export function readVolumes(raw: string | null): Record<string, number> {
  if (!raw) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const out: Record<string, number> = {};
  for (const [id, v] of Object.entries(parsed)) if (isVolume(v)) out[id] = v;
  return out;
}

export const volumeOf = (volumes: Readonly<Record<string, number>>, userId: string): number =>
  volumes[userId] ?? 1;

export function createVoicePeopleStore(storage: SafeStorage = localArea): Store<VoicePeopleState> {
  return defineStore<VoicePeopleState>((set, get) => ({
    volumes: readVolumes(storage.read(VOLUMES_KEY)),
    speakers: new Set(),
    setVolume(userId, volume) {
      const v = Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 1;
      const volumes = { ...get().volumes, [userId]: v };
      storage.write(VOLUMES_KEY, JSON.stringify(volumes));
      set({ volumes });
    },
    setSpeakers: (ids) => set({ speakers: new Set(ids) }),
  }));
}

export const VoicePeople = createVoicePeopleStore();
