// The room's player area: picks the player for the room's link and lets the host logic drive it.
// Everything that decides lives in rooms/sync; this only renders it.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { SessionStore } from '../../core/session/session-store';
import { VkSessionStore } from '../../core/vk';
import { Icon } from '../../kit/icons';
import { useShallow } from '../../kit/store';
import { serverClock } from '../clock';
import { roomMediaLink } from '../derived';
import { RoomStore } from '../room-store';
import { reportDuration } from './duration-report';
import { createPlayerHostCore, type PlayerHostCore } from './host-core';
import { choosePlayer, hostRoomOf, NO_VIDEO, playerKey, UNSUPPORTED } from './host-room';
import { PlayerBar } from './player-bar';
import { pageTimers } from '../timers';
import { DirectPlayer } from '../players/direct-player';
import { OfficialPlayer } from '../players/official-player';
import type { PlayerEvent, PlayerHandle } from '../players/types';
import { prepareVideoDrawing } from '../players/video-drawing';
import './player-host.css';

export function PlayerHost() {
  const [core, setCore] = useState<PlayerHostCore | null>(null);
  const [drawing, setDrawing] = useState(false);
  useEffect(() => {
    let mounted = true;
    void prepareVideoDrawing().then(() => mounted && setDrawing(true));
    return () => {
      mounted = false;
    };
  }, []);
  useEffect(() => {
    const c = createPlayerHostCore({
      room: hostRoomOf(RoomStore, () => SessionStore.getState().user?.id),
      clock: serverClock,
      timers: pageTimers,
      reportDuration,
    });
    setCore(c);
    // Leaving the room unmounts the area: no tick or countdown outlives it.
    return () => c.dispose();
  }, []);
  return <div className="player-host">{core && drawing && <PlayerArea core={core} />}</div>;
}

/**
 * The host's handle on whichever player the ref holds. It offers the player's own clock exactly when
 * the player has one, since the host trims the play rate only of such a player.
 */
function forwardTo(ref: RefObject<PlayerHandle | null>): PlayerHandle {
  const handle: PlayerHandle = { send: (c) => ref.current?.send(c) };
  if (ref.current?.position) handle.position = () => ref.current?.position?.() ?? Number.NaN;
  return handle;
}

function PlayerArea({ core }: { core: PlayerHostCore }) {
  const { link, mediaType } = RoomStore(
    useShallow((s) => ({
      link: roomMediaLink(s.room, s.playback),
      mediaType: s.room?.current_media?.source_type ?? null,
    })),
  );
  const { epoch, signedIn } = VkSessionStore(useShallow((s) => ({ epoch: s.epoch, signedIn: s.signedIn })));
  const { notice, awaitingUnlock, countdown } = core.view(
    useShallow((s) => ({ notice: s.notice, awaitingUnlock: s.awaitingUnlock, countdown: s.countdown })),
  );
  const choice = useMemo(() => choosePlayer(link, mediaType), [link, mediaType]);
  const key = playerKey(choice, epoch);
  const handleRef = useRef<PlayerHandle | null>(null);
  const onMessage = useCallback((e: PlayerEvent) => core.onMessage(e), [core]);

  useEffect(() => {
    // Players fill the ref in their own effects, which run before this one.
    core.attach(forwardTo(handleRef));
  }, [core, key]);

  const hasPlayer = choice.kind === 'official' || choice.kind === 'direct';
  return (
    <>
      <div className="player-host__screen">
        {choice.kind === 'none' && <p className="player-host__empty">{NO_VIDEO}</p>}
        {choice.kind === 'unsupported' && <p className="player-host__empty">{UNSUPPORTED}</p>}
        {choice.kind === 'official' && (
          <OfficialPlayer
            key={key}
            provider={choice.target.provider}
            src={choice.target.src}
            onMessage={onMessage}
            handleRef={handleRef}
          />
        )}
        {choice.kind === 'direct' && (
          <DirectPlayer key={key} link={choice.link} onMessage={onMessage} handleRef={handleRef} />
        )}
        {awaitingUnlock && choice.kind === 'direct' && (
          <button
            type="button"
            className="player-host__unlock"
            aria-label="Включить видео"
            onClick={() => core.unlock()}
          >
            <Icon name="play" size={40} />
          </button>
        )}
        {countdown?.kind === 'overlay' && (
          <div className="player-host__countdown" role="timer" aria-live="assertive">
            {countdown.text}
          </div>
        )}
        {countdown?.kind === 'banner' && (
          <div className="player-host__banner" role="timer">
            <Icon name="timer" size={16} /> {countdown.text}
          </div>
        )}
      </div>
      {hasPlayer && (
        <PlayerBar
          core={core}
          vkLogin={choice.kind === 'official' && choice.target.provider === 'vk' && signedIn === false}
        />
      )}
      {notice && (
        <p className="player-host__notice" role="status">
          {notice}
        </p>
      )}
    </>
  );
}
