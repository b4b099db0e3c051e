export { FilmPicker, type FilmPickerProps } from './film-picker';
export { RatingDialog, type RatingDialogProps } from './rating-dialog';
export { filmPickerApi, type FilmPickerApi, type NewRating } from './api';
export type { FilmRef, MediaType, ProjectHit, Rating } from './types';
