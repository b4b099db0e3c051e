// The stage's player. For now it tells the room's playback state in words.
import { RoomStore } from '../room-store';

const clock = (ms: number) => {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};

export function PlayerHost() {
  const playback = RoomStore((s) => s.playback);
  return (
    <div className="player-host">
      {playback && (
        <p>
          {playback.is_playing ? 'Видео идёт' : 'Видео на паузе'} с {clock(playback.anchor_position_ms)}
        </p>
      )}
    </div>
  );
}
