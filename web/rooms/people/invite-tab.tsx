// Inviting: the room's code and an invitation text to paste into any messenger.
import { serviceOrigin } from '../../core/config';
import { roomName } from '../../core/frame/room-port';
import { Icon } from '../../kit';
import type { Room } from '../types';
import { useCopy } from '../../kit/copy';
import { invitationText } from './people';

const COPIED_MS = 1400;

export function InviteTab({ room }: { room: Room }) {
  const [codeCopied, copyCode] = useCopy(COPIED_MS);
  const [textCopied, copyInvitation] = useCopy(COPIED_MS);
  return (
    <div className="people__invite">
      <div className="people__code-block">
        <span className="people__caption">Код комнаты</span>
        <button
          type="button"
          className="people__code"
          aria-label="Скопировать код"
          title="Скопировать код"
          onClick={() => copyCode(room.room_code)}
        >
          {room.room_code}
          <Icon name={codeCopied ? 'check' : 'copy'} size={18} />
        </button>
      </div>
      <button
        type="button"
        className="zeyo-btn zeyo-btn--gradient zeyo-btn--wide"
        onClick={() => copyInvitation(invitationText(roomName(room), room.room_code, serviceOrigin()))}
      >
        <Icon name={textCopied ? 'check' : 'link'} size={18} />
        {textCopied ? 'Приглашение скопировано' : 'Скопировать приглашение'}
      </button>
      <p className="people__hint">Отправьте приглашение в любой мессенджер — в нём ссылка и код комнаты.</p>
    </div>
  );
}
