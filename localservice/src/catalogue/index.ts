// What other features use of the catalogue: the matcher, what the rooms ask of it, and ratings by author.
export { makeFilmMatcher, type Matcher } from './matching.ts';
export { makeFilmCatalogue } from './room-films.ts';
export { deleteRatingsOf, ratingAuthor } from './store.ts';
