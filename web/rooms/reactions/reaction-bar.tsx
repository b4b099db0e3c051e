// The bar of emoji to send over the video: a click sends one, holding sends a stream.
import { useEffect, useMemo, useReducer, useRef } from 'react';
import { TIMED_REACTION_EMOJI } from './emoji';
import { pageTimers } from '../timers';
import { createBarGesture } from './bar-gesture';
import { reactionEngine } from './room-reactions';

export function ReactionBar() {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const bar = useRef<HTMLDivElement>(null);
  const gesture = useMemo(() => createBarGesture(reactionEngine, pageTimers, redraw), []);
  useEffect(() => () => gesture.cancel(), [gesture]);
  const rect = () => bar.current!.getBoundingClientRect();
  const pressed = gesture.pressed();

  return (
    <div
      ref={bar}
      className="reaction-bar"
      role="group"
      aria-label="Реакции на видео: клик — одна, удержание — поток"
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        gesture.down(e.clientX, rect());
      }}
      onPointerMove={(e) => gesture.move(e.clientX, rect())}
      onPointerUp={(e) => gesture.up(e.clientY, rect())}
      onPointerCancel={() => gesture.cancel()}
    >
      {TIMED_REACTION_EMOJI.map((e, i) => (
        <span
          key={e}
          className={pressed === i ? 'reaction-bar__cell reaction-bar__cell--pressed' : 'reaction-bar__cell'}
        >
          {e}
        </span>
      ))}
    </div>
  );
}
