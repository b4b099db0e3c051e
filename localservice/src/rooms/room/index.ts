// What the other room folders may use of the room itself: who is calling, the room's record, its
// sockets and what they are told.
export { caller, entrant, host, insider, nameInRoom, pictureLink, type RoomCaller } from './access.ts';
export { RoomChannels } from './channel.ts';
export { makeRoomNews, type RoomNews } from './news.ts';
export { makeRoomsForPeople, type RoomsForPeople, type WatchingRoom } from './social.ts';
export { HOST_ONLY, mayUseRoom, voiceToken } from './rules.ts';
export { findRoom, getRoom, roomJson } from './store.ts';
