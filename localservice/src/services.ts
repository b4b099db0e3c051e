import { deleteRatingsOf, makeFilmCatalogue, makeFilmMatcher, type Matcher } from './catalogue/index.ts';
import type { AppContext } from './context.ts';
import { newEmbedSwitch, type EmbedSwitch } from './embed/state.ts';
import { deleteEveningsOf } from './evenings/index.ts';
import { endFriendship } from './friends/index.ts';
import { makeNotifier, type Notify } from './notifications/index.ts';
import type { ActivityCounts } from './privacy/index.ts';
import { fileReport } from './safety/index.ts';
import { SearchKinds } from './search.ts';
import { makeRoomFilm, mayUseRoomNow } from './rooms/index.ts';
import { makeRoomParts, type RoomServices } from './rooms/services.ts';
import { newRelease, type Release } from './updates/release.ts';
import { VoiceService } from './voice/index.ts';

// The live parts of one running service, made once and handed to the features that use them:
// each feature declares what it needs, and this is the one place that knows them all.

export interface Services extends RoomServices {
  matcher: Matcher;
  embed: EmbedSwitch;
  release: Release;
  /** An account was banned, deleted or signed out everywhere. */
  accountChanged(): void;
  /** The search call's kinds, each registered by the feature that answers it. */
  search: SearchKinds;
  notify: Notify;
  /** One person blocked another. */
  blockMade(userId: string, blockedId: string): void;
  /** Each feature's wiper of a user's own activity. */
  activityWipers: ((userId: string) => Partial<ActivityCounts>)[];
}

export function buildServices(ctx: AppContext): Services {
  const rooms = makeRoomParts(ctx);
  // Voice asks the rooms whether someone may be in one; it knows nothing else of them.
  const voice = new VoiceService(ctx, (code, userId) => mayUseRoomNow(ctx.db, code, userId));
  const matcher = makeFilmMatcher(ctx, rooms.news);
  // The rooms ask the catalogue about films; the catalogue announces a matched film through the rooms' news.
  const films = makeFilmCatalogue(ctx, matcher);
  return {
    ...rooms,
    voice,
    matcher,
    films,
    roomFilm: makeRoomFilm(ctx, films),
    heldAnswers: [],
    embed: newEmbedSwitch(),
    release: newRelease(),
    accountChanged: () => voice.recheck(),
    search: new SearchKinds(),
    notify: makeNotifier(ctx),
    // Room chat files its reports with the safety desk; a block ends the two people's friendship.
    reports: { file: (report, at) => fileReport(ctx.db, report, at) },
    blockMade: (userId, blockedId) => endFriendship(ctx.db, userId, blockedId),
    activityWipers: [
      (userId) => rooms.people.wipe(userId),
      (userId) => ({ ratings: deleteRatingsOf(ctx.db, userId) }),
      (userId) => ({ watch_sessions: deleteEveningsOf(ctx.db, userId) }),
    ],
  };
}
