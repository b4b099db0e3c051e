// What the composition roots use of the catalogue: the matcher and what the rooms ask of it.
export { makeFilmMatcher, type Matcher } from './matching.ts';
export { makeFilmCatalogue } from './room-films.ts';
