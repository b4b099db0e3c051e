import type { AppContext } from '../context.ts';
import type { VoiceService } from '../voice/index.ts';
import { RoomChannels } from './room/channel.ts';
import { MediaClock } from './media/clock.ts';
import { makeRoomNews, type RoomNews } from './room/news.ts';
import { WatchLog } from './watch/log.ts';

// The live parts of the rooms, made once per running service and handed to every room module.

/** The film of a room's current video, as the catalogue knows it. */
export type FilmOf = (code: string) => {
  film: { id: string; title: string; poster_url: string | null } | null;
};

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
  filmOf: FilmOf;
  heldAnswers: HeldAnswer[];
}

/** The room parts that need nothing from other features. */
export function makeRoomParts(ctx: AppContext): Pick<RoomServices, 'channels' | 'news' | 'clock' | 'watch'> {
  const watch = new WatchLog(ctx);
  const channels = new RoomChannels(ctx, watch);
  const news = makeRoomNews(ctx, channels);
  return { channels, news, clock: new MediaClock(ctx, news), watch };
}
