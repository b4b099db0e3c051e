// What the voice bar says, from the store's fields and the room's participants.
import { nameOf } from '../header/room-header';
import type { Participant } from '../people/records';
import type { VoiceState } from './voice-store';

type Shown = Pick<VoiceState, 'state' | 'error' | 'micOn' | 'speakers'>;

export function statusText(v: Shown, participants: readonly Participant[]): string {
  switch (v.state) {
    case 'connected': {
      if (v.speakers.size > 0) {
        const names = [...v.speakers].map((id) => {
          const p = participants.find((x) => x.user_id === id);
          return p ? nameOf(p) : 'Участник';
        });
        return `Говорит: ${names.join(', ')}`;
      }
      return v.micOn ? 'Микрофон включён — вас слышат' : 'Голос подключён';
    }
    case 'connecting':
      return 'Подключаем голос…';
    case 'failed':
      return v.error ?? 'Не удалось подключить голос.';
    default:
      return 'Голос отключён';
  }
}

export type DotKind = 'speaking' | 'connected' | 'connecting';

export function dotOf(v: Pick<VoiceState, 'state' | 'speakers'>): DotKind {
  if (v.state !== 'connected') return 'connecting';
  return v.speakers.size > 0 ? 'speaking' : 'connected';
}
