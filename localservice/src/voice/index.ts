// What other features may use of voice: the service that hands out tokens and removes people.
export { VoiceService, type MayUseRoom } from './service.ts';
