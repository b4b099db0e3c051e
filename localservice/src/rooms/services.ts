import type { AppContext } from '../context.ts';
import type { VoiceService } from '../voice/index.ts';
import { MediaClock, type FilmCatalogue, type RoomFilm } from './media/index.ts';
import { makeRoomNews, RoomChannels, type RoomNews } from './room/index.ts';
import { WatchLog } from './watch/index.ts';

// The live parts of the rooms, made once per running service and handed to every room module.

/** An answer a test asked to hold back (see the room test routes). */
export interface HeldAnswer {
  prefix: string;
  delayMs: number;
  left: number | null;
}

export interface RoomServices {
  channels: RoomChannels;
  news: RoomNews;
  clock: MediaClock;
  watch: WatchLog;
  voice: VoiceService;
  /** The catalogue, as far as the rooms ask it about films. */
  films: FilmCatalogue;
  /** The film of a room's current video. */
  roomFilm: RoomFilm;
  heldAnswers: HeldAnswer[];
}

/** The room parts that need nothing from other features. */
export function makeRoomParts(ctx: AppContext): Pick<RoomServices, 'channels' | 'news' | 'clock' | 'watch'> {
  const watch = new WatchLog(ctx);
  const channels = new RoomChannels(ctx, watch);
  const news = makeRoomNews(ctx, channels);
  return { channels, news, clock: new MediaClock(ctx, news), watch };
}
