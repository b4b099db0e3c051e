// What the other room folders may use of a room's people.
export {
  addParticipants,
  joinRoom,
  membership,
  participantCount,
  participantsJson,
  socketStanding,
  standing,
  type ParticipantJson,
  type ParticipantRow,
} from './store.ts';
