// The room screen: the header on top, the stage with the player, and the side column with the
// playlist, the chat and the one open panel. Cinema mode keeps only the player and its reactions.
import { useShallow } from '../../kit/store';
import { ChatPanel } from '../chat/chat-panel';
import { RoomHeader } from '../header/room-header';
import { PeoplePanel } from '../people/people-panel';
import { PlayerHost } from '../players/player-host';
import { PlaylistPanel } from '../playlist/playlist-panel';
import { VoiceBar } from '../voice/voice-bar';
import { ReactionLayer } from '../reactions/reaction-layer';
import { RoomStore } from '../room-store';
import { RoomScreenStore } from './screen-store';
import './room-screen.css';

export function RoomScreen() {
  const { cinema, panel, setCinema } = RoomScreenStore(
    useShallow((s) => ({ cinema: s.cinema, panel: s.panel, setCinema: s.setCinema })),
  );
  const error = RoomStore((s) => s.error);
  return (
    <div className={`room-screen${cinema ? ' room-screen--cinema' : ''}`}>
      {!cinema && <RoomHeader />}
      {error && (
        <p className="zeyo-error room-screen__error" role="alert">
          {error}
        </p>
      )}
      <div className="room-screen__body">
        <section className="room-screen__stage" aria-label="Видео">
          <div className="room-screen__player">
            <PlayerHost />
            <ReactionLayer />
          </div>
          {!cinema && <VoiceBar />}
          {cinema && (
            <button
              type="button"
              className="zeyo-btn room-screen__cinema-exit"
              title="Выйти из кинорежима — F или Esc"
              onClick={() => setCinema(false)}
            >
              Выйти из кинорежима
            </button>
          )}
        </section>
        {!cinema && (
          <aside className="room-screen__side">
            <PlaylistPanel />
            <ChatPanel />
            {panel?.kind === 'people' && <PeoplePanel tab={panel.tab} />}
          </aside>
        )}
      </div>
    </div>
  );
}
