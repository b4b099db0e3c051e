/** The home cards from top to bottom (the lower, the higher up), with room between for new ones. */
export const HOME_CARD_ORDER = {
  composer: 10,
  discover: 20,
  moods: 30,
  feed: 40,
} as const;
