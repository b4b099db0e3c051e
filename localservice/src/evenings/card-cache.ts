import { createHash } from 'node:crypto';
import { InFlight, renderers } from '../render-turns.ts';
import { renderCard } from './card.ts';
import { cardLines, type CardFacts } from './rules.ts';

// Drawn cards, kept per evening for as long as what they show stays the same: asking again, or six
// times at once, draws once; the drawing waits its turn with every other picture of the service.

const CARDS_KEPT = 32;
/** Bumped when the drawing itself changes, so no card of an older look is served. */
const LOOK = 1;

/** What a card shows, as a short key: the same texts draw the same picture. */
export const cardVersion = (facts: CardFacts): string =>
  createHash('sha256')
    .update(JSON.stringify([LOOK, cardLines(facts)]))
    .digest('base64url')
    .slice(0, 22);

export class CardCache {
  private readonly kept = new Map<string, { version: string; jpeg: Buffer }>();
  private readonly drawing = new InFlight<Buffer>();

  constructor(private readonly draw: (facts: CardFacts) => Promise<Buffer> = renderCard) {}

  async card(eveningId: string, facts: CardFacts): Promise<{ version: string; jpeg: Buffer }> {
    const version = cardVersion(facts);
    const hit = this.kept.get(eveningId);
    if (hit?.version === version) {
      // The newest use goes last, so the longest unused goes first when the cache is full.
      this.kept.delete(eveningId);
      this.kept.set(eveningId, hit);
      return hit;
    }
    const jpeg = await this.drawing.get(`${eveningId}\n${version}`, () =>
      renderers.run(() => this.draw(facts)),
    );
    const card = { version, jpeg };
    this.kept.delete(eveningId);
    this.kept.set(eveningId, card);
    while (this.kept.size > CARDS_KEPT) this.kept.delete(this.kept.keys().next().value!);
    return card;
  }
}
