// What other features use of the home section: where each card stands. The section itself only draws
// the cards features register for the 'home' place; none of them owns the page.
export { HOME_CARD_ORDER } from './card-order';
