// The room screen: the header on top, the stage with the player, the tiles and the voice bar, and
// the side column with the playlist, the chat and the one open panel. Cinema mode keeps only the
// player and its reactions.
import { useEffect } from 'react';
import { Icon } from '../../kit';
import { useShallow } from '../../kit/store';
import { ChatPanel } from '../chat/chat-panel';
import { RoomHeader } from '../header/room-header';
import { NotesPanel } from '../notes/notes-panel';
import { PeoplePanel } from '../people/people-panel';
import { PlayerHost } from '../sync/player-host';
import { PlaylistPanel } from '../playlist/playlist-panel';
import { VoiceBar } from '../voice/voice-bar';
import { ReactionLayer } from '../reactions/reaction-layer';
import { DiscoverPanel } from './discover-panel';
import { installScreenKeys } from './screen-keys';
import { RoomScreenStore, type SidePanel } from '../screen-store';
import { RoomTiles } from './tiles';
import './room-screen.css';

function OpenPanel({ panel }: { panel: SidePanel }) {
  if (panel?.kind === 'people') return <PeoplePanel tab={panel.tab} />;
  if (panel?.kind === 'notes') return <NotesPanel />;
  if (panel?.kind === 'discover') return <DiscoverPanel />;
  return null;
}

export function RoomScreen() {
  const { cinema, panel, setCinema } = RoomScreenStore(
    useShallow((s) => ({ cinema: s.cinema, panel: s.panel, setCinema: s.setCinema })),
  );

  useEffect(
    () =>
      installScreenKeys(
        () => RoomScreenStore.getState().cinema,
        (on) => RoomScreenStore.getState().setCinema(on),
      ),
    [],
  );

  return (
    <div className={`room-screen${cinema ? ' room-screen--cinema' : ''}`}>
      {!cinema && <RoomHeader />}
      <div className="room-screen__body">
        <section className="room-screen__stage" aria-label="Видео">
          <div className="room-screen__player">
            <PlayerHost />
            <ReactionLayer />
          </div>
          {!cinema && (
            <div className="room-screen__under">
              <RoomTiles />
              <div className="room-screen__voice">{!cinema && <VoiceBar />}</div>
            </div>
          )}
          {cinema && (
            <button
              type="button"
              className="zeyo-btn room-screen__cinema-exit"
              title="Выйти из кинорежима — F или Esc"
              onClick={() => setCinema(false)}
            >
              <Icon name="close" size={16} /> Выйти из кинорежима
            </button>
          )}
        </section>
        {!cinema && (
          <aside className="room-screen__side">
            <PlaylistPanel />
            <ChatPanel />
            <OpenPanel panel={panel} />
          </aside>
        )}
      </div>
    </div>
  );
}
