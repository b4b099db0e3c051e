import type { AppContext } from '../context.ts';
import type { VoiceService } from '../voice/index.ts';
import { MediaClock, type FilmCatalogue, type RoomFilm } from './media/index.ts';
import {
  makeRoomNews,
  makeRoomsForPeople,
  RoomChannels,
  type RoomNews,
  type RoomsForPeople,
} from './room/index.ts';
import { WatchLog } from './watch/index.ts';

// The live parts of the rooms, made once per running service and handed to every room module.

/** An answer a test asked to hold back (see the room test routes). */
export interface HeldAnswer {
  prefix: string;
  delayMs: number;
  left: number | null;
}

/** Where reports of room messages go; the safety feature provides it. */
export interface ReportDesk {
  file(
    report: {
      reporter_id: string;
      target_type: string;
      target_id: string;
      context_id: string | null;
      reason: string | null;
    },
    at: Date,
  ): void;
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
  reports: ReportDesk;
  /** What the rooms do for the people features. */
  people: RoomsForPeople;
  heldAnswers: HeldAnswer[];
}

/** The room parts that need nothing from other features. */
export function makeRoomParts(
  ctx: AppContext,
): Pick<RoomServices, 'channels' | 'news' | 'clock' | 'watch' | 'people'> {
  const watch = new WatchLog(ctx);
  const channels = new RoomChannels(ctx, watch);
  const news = makeRoomNews(ctx, channels);
  const clock = new MediaClock(ctx, news);
  return { channels, news, clock, watch, people: makeRoomsForPeople(ctx, { channels, news, clock }) };
}
