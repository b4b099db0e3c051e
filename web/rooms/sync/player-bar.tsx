// The bar under the player: where the video is, the three buttons and their keys.
import { useEffect } from 'react';
import { Button } from '../../kit/button';
import { useShallow } from '../../kit/store';
import { openVkLogin } from '../../core/vk';
import { SEEK_STEP_S, type PlayerHostCore } from './host-core';
import { barKey, barText } from './bar-text';

/** Enter in the room goes to the chat's composer. */
function focusComposer(): void {
  document.querySelector<HTMLElement>('.chat-panel textarea, .chat-panel input[type="text"]')?.focus();
}

export function PlayerBar({ core, vkLogin }: { core: PlayerHostCore; vkLogin: boolean }) {
  const { ready, degraded, shown } = core.view(
    useShallow((s) => ({ ready: s.ready, degraded: s.degraded, shown: s.shown })),
  );

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = barKey(e, core.view.getState().ready);
      if (!action) return;
      e.preventDefault();
      if (action === 'back') core.seekBy(-SEEK_STEP_S);
      else if (action === 'forward') core.seekBy(SEEK_STEP_S);
      else if (action === 'toggle') core.togglePlay();
      else focusComposer();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [core]);

  return (
    <div className="player-bar">
      <Button variant="ghost" disabled={!ready} onClick={() => core.seekBy(-SEEK_STEP_S)}>
        −10 с
      </Button>
      <Button
        variant="ghost"
        icon={shown.playing ? undefined : 'play'}
        disabled={!ready}
        onClick={() => core.togglePlay()}
      >
        {shown.playing ? 'Пауза' : 'Играть'}
      </Button>
      <Button variant="ghost" disabled={!ready} onClick={() => core.seekBy(SEEK_STEP_S)}>
        +10 с
      </Button>
      <span className="player-bar__text" aria-live="off">
        {barText({ ...shown, ready, degraded })}
      </span>
      {vkLogin && (
        <Button variant="ghost" className="player-bar__vk" onClick={openVkLogin}>
          Войти в VK
        </Button>
      )}
    </div>
  );
}
