// What the other room folders may use of playback and the playlist.
export { MediaClock } from './clock.ts';
export { makeRoomFilm, type FilmCatalogue, type FilmRecord, type RoomFilm } from './film.ts';
export {
  EVENT_WINDOW,
  linkFor,
  parseWebLink,
  setupItem,
  SOURCE_TYPES,
  type PlaybackState,
  type SourceType,
} from './rules.ts';
export {
  bindFilm,
  currentItem,
  filmBinding,
  mediaJson,
  playbackJson,
  playbackState,
  queueItem,
  queueJson,
  replacePlaylist,
  startPlaylist,
  type PlaybackJson,
  type QueueJson,
  type QueueRow,
} from './store.ts';
