// What the participants panel needs of voice: who speaks now, and how loud each participant plays
// for this user. Both live in the voice store; the panel sees only this part of it.
import type { Store } from '../../kit/store';
import { VoiceStore, type VoiceState } from '../voice/voice-store';

export { readVolumes, volumeOf, VOLUMES_KEY } from '../voice/volumes';

export type VoicePeopleState = Pick<VoiceState, 'volumes' | 'speakers' | 'setVolume'>;

export const VoicePeople: Store<VoicePeopleState> = VoiceStore;
