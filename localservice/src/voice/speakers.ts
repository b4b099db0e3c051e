// Who is speaking, from the audio level every published packet carries in its header extension.

/** Level in -dBov (0 loudest, 127 silence) at or under which a packet counts as voice. */
export const SPEAKING_LEVEL = 50;
/** A speaker stays listed this long after their last loud packet, so a pause between words does not flicker. */
export const HOLD_MS = 500;

export class SpeakerMeter {
  private readonly lastLoud = new Map<string, { at: number; level: number }>();

  /** One packet's level from `identity` at `nowMs`. */
  hear(identity: string, level: number, nowMs: number): void {
    if (level > SPEAKING_LEVEL) return;
    this.lastLoud.set(identity, { at: nowMs, level });
  }

  forget(identity: string): void {
    this.lastLoud.delete(identity);
  }

  /** Identities speaking at `nowMs`, loudest first (ties by name, so the order is stable). */
  speaking(nowMs: number): { identity: string; level: number }[] {
    const out: { identity: string; level: number }[] = [];
    for (const [identity, heard] of this.lastLoud) {
      if (nowMs - heard.at <= HOLD_MS) out.push({ identity, level: heard.level });
      else this.lastLoud.delete(identity);
    }
    return out.sort((a, b) => a.level - b.level || a.identity.localeCompare(b.identity));
  }
}

/** The speakers as a comparable key, to tell clients only when the set changed. */
export const speakersKey = (list: { identity: string }[]): string =>
  list
    .map((s) => s.identity)
    .sort()
    .join('\n');
