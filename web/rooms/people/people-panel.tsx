// The participants panel with its two tabs: the people in the room (and the host's controls over
// them), and inviting more.
import { useState } from 'react';
import { SessionStore } from '../../core/session/session-store';
import { ConfirmDialog, IconButton, useEscape, useShallow } from '../../kit';
import { RoomStore } from '../room-store';
import { RoomScreenStore, type PeopleTab } from '../screen-store';
import { HostBox } from './host-box';
import { InviteTab } from './invite-tab';
import { ParticipantRow } from './participant-row';
import { sortParticipants } from './people';
import './people.css';

export function PeoplePanel({ tab }: { tab: PeopleTab }) {
  const { room, participants } = RoomStore(
    useShallow((s) => ({ room: s.room, participants: s.participants })),
  );
  const me = SessionStore((s) => s.user?.id);
  const [notice, setNotice] = useState<string | null>(null);
  const close = () => RoomScreenStore.getState().closePanel();

  // Escape closes the panel; an open dialog sits above it and takes Escape first.
  useEscape(close);

  if (!room) return null;
  const n = Math.max(participants.length, 1);
  const isHost = room.owner_id === me;
  const tabs: [PeopleTab, string][] = [
    ['people', `Участники · ${n}`],
    ['invite', 'Позвать'],
  ];
  return (
    <section className="people" aria-label="Участники комнаты">
      <div className="people__head">
        <div className="people__tabs" role="tablist">
          {tabs.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={`people__tab${tab === id ? ' people__tab--on' : ''}`}
              onClick={() => RoomScreenStore.getState().openPeople(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <IconButton icon="close" label="Закрыть" onClick={close} />
      </div>
      <div className="people__body" role="tabpanel">
        {tab === 'invite' ? (
          <InviteTab room={room} />
        ) : (
          <>
            {isHost && <HostBox room={room} onError={setNotice} />}
            <ul className="people__list">
              {sortParticipants(participants, room.owner_id, me).map((p) => (
                <ParticipantRow key={p.user_id} p={p} ownerId={room.owner_id} me={me} onResult={setNotice} />
              ))}
            </ul>
            {participants.length <= 1 && (
              <p className="people__hint">В комнате пока только вы — позовите друзей во вкладке «Позвать».</p>
            )}
          </>
        )}
      </div>
      {notice && (
        <ConfirmDialog
          title="В комнате"
          text={notice}
          confirmLabel="Ок"
          cancelLabel={null}
          onConfirm={() => setNotice(null)}
        />
      )}
    </section>
  );
}
