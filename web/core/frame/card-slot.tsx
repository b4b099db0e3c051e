// Cards that features put on screens they do not own: the home section, the account settings page, a
// profile. The owner of the screen draws a `CardSlot`; each feature registers its card from `register()`.
import type { ComponentType, ReactNode } from 'react';
import { ErrorBoundary } from '../../kit/error-boundary';
import { defineStore, type Store } from '../../kit/store';

/** What each place hands to its cards. */
export interface CardProps {
  home: object;
  account: object;
  /** The profile being shown, which need not be the signed-in user's. */
  profile: { userId: string };
}

export type CardPlace = keyof CardProps;

interface CardEntry {
  view: ComponentType<never>;
  order: number;
  /** Bumped on every registration, so a replaced card starts with a fresh error boundary. */
  serial: number;
}

export type CardSlotsState = Record<CardPlace, Record<string, CardEntry>>;

const noCards = (): CardSlotsState => ({ home: {}, account: {}, profile: {} });

export const createCardSlotsStore = (): Store<CardSlotsState> => defineStore<CardSlotsState>(noCards);

export const CardSlots = createCardSlotsStore();

let serial = 0;

/** Puts a card on a place, drawn by ascending `order`; registering the same key again replaces it. */
export function registerCard<P extends CardPlace>(
  place: P,
  key: string,
  view: ComponentType<CardProps[P]>,
  order: number,
): void {
  serial += 1;
  const entry: CardEntry = { view: view as ComponentType<never>, order, serial };
  CardSlots.setState((s) => ({ [place]: { ...s[place], [key]: entry } }) as Partial<CardSlotsState>);
}

/** Forgets every card (tests). */
export function clearCards(): void {
  CardSlots.setState(noCards());
}

export type CardSlotProps = {
  [P in CardPlace]: {
    place: P;
    /** Shown instead while no card is registered for the place. */
    fallback?: ReactNode;
    /** A box around the cards, when the place has no layout of its own to put them in. */
    className?: string;
  } & CardProps[P];
}[CardPlace];

/** The cards of one place in their order, each behind its own error boundary so a broken card leaves its
 * neighbours and the screen around them standing. */
export function CardSlot({ place, fallback = null, className, ...props }: CardSlotProps) {
  const cards = CardSlots((s) => s[place]);
  const ordered = Object.entries(cards).sort(([ka, a], [kb, b]) => a.order - b.order || (ka < kb ? -1 : 1));
  if (ordered.length === 0) return <>{fallback}</>;
  const drawn = ordered.map(([key, { view, serial: n }]) => {
    const View = view as ComponentType<object>;
    return (
      <ErrorBoundary key={`${key}:${n}`}>
        <View {...props} />
      </ErrorBoundary>
    );
  });
  return className ? <div className={className}>{drawn}</div> : <>{drawn}</>;
}
