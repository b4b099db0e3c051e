// Reactions flying over the video, and the combo for a run of one emoji.
import { useEffect } from 'react';
import { linkReactionsToRoom, reactionEngine } from './room-reactions';
import './reactions.css';

export function ReactionLayer() {
  const { flights, combo } = reactionEngine.store();
  useEffect(() => linkReactionsToRoom(), []);
  return (
    <div className="reaction-layer" aria-hidden="true">
      {flights.map((f) => (
        <span
          key={f.id}
          className="reaction-layer__flight"
          style={
            {
              left: `${f.startX * 100}%`,
              fontSize: `${f.size}px`,
              animationDuration: `${f.durationMs}ms`,
              '--drift': `${f.drift}px`,
              '--rise': `${-f.rise}px`,
            } as React.CSSProperties
          }
        >
          {f.emoji}
        </span>
      ))}
      {combo && (
        <span key={combo.id} className="reaction-layer__combo">
          {combo.emoji} ×{combo.count}
        </span>
      )}
    </div>
  );
}
