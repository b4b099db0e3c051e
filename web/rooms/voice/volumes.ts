// How loud each participant plays for this user: 0 to 1 by participant identity, kept per computer.
export const VOLUMES_KEY = 'zeyo.voice.volumes';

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

/** A participant without an entry plays at full volume. */
export const volumeOf = (volumes: Readonly<Record<string, number>>, userId: string): number =>
  volumes[userId] ?? 1;

export const clampVolume = (v: number): number => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 1);
