// The host's dialog for a new poll: the question, two to six options, and titles from the playlist.
import { useLayoutEffect, useRef, useState } from 'react';
import { Button, DialogFrame, Field, IconButton } from '../../kit';
import { RoomStore } from '../room-store';
import {
  addSuggestion,
  OPTION_MAX,
  OPTIONS_MAX,
  playlistSuggestions,
  pollToLaunch,
  QUESTION_MAX,
} from './panel-logic';

export function PollComposer({ onClose }: { onClose(): void }) {
  const queue = RoomStore((s) => s.queue);
  const [question, setQuestion] = useState('Что смотрим дальше?');
  const [options, setOptions] = useState(['', '']);
  const [busy, setBusy] = useState(false);
  const inside = useRef<HTMLDivElement>(null);
  const launch = pollToLaunch(question, options);
  const suggestions = playlistSuggestions(queue, options);

  // The frame names the dialog by its title; this one is named for what it makes.
  useLayoutEffect(() => {
    const dialog = inside.current?.closest('[role=dialog]');
    dialog?.removeAttribute('aria-labelledby');
    dialog?.setAttribute('aria-label', 'Новое голосование');
  }, []);

  async function submit() {
    if (!launch || busy) return;
    setBusy(true);
    const ok = await RoomStore.getState().createPoll(launch.q, launch.o);
    setBusy(false);
    if (ok) onClose();
  }

  return (
    <DialogFrame
      title="Голосование"
      onClose={onClose}
      footer={
        <div className="zeyo-modal__foot poll-composer__foot">
          <Button variant="ghost" onClick={onClose}>
            Отменить
          </Button>
          <Button disabled={!launch || busy} onClick={() => void submit()}>
            Запустить
          </Button>
        </div>
      }
    >
      <div className="poll-composer" ref={inside}>
        <Field
          label="Вопрос"
          value={question}
          maxLength={QUESTION_MAX}
          placeholder="О чём голосуем?"
          onChange={setQuestion}
        />
        <fieldset className="poll-composer__options">
          <legend className="zeyo-field__label">Варианты</legend>
          {options.map((o, i) => (
            <div key={i} className="poll-composer__option">
              <div className="zeyo-field__box">
                <input
                  className="zeyo-field__input"
                  value={o}
                  maxLength={OPTION_MAX}
                  placeholder={`Вариант ${i + 1}`}
                  aria-label={`Вариант ${i + 1}`}
                  onChange={(e) => setOptions(options.map((x, j) => (j === i ? e.target.value : x)))}
                />
              </div>
              {options.length > 2 && (
                <IconButton
                  icon="close"
                  label="Убрать вариант"
                  size={16}
                  onClick={() => setOptions(options.filter((_, j) => j !== i))}
                />
              )}
            </div>
          ))}
          {options.length < OPTIONS_MAX && (
            <Button variant="ghost" icon="plus" onClick={() => setOptions([...options, ''])}>
              Ещё вариант
            </Button>
          )}
        </fieldset>
        {suggestions.length > 0 && (
          <div className="poll-composer__suggest">
            <span className="zeyo-field__label">Из плейлиста</span>
            <div className="poll-composer__chips">
              {suggestions.map((title) => (
                <button
                  key={title}
                  type="button"
                  className="poll-composer__chip"
                  onClick={() => setOptions(addSuggestion(options, title))}
                >
                  {title}
                </button>
              ))}
            </div>
          </div>
        )}
      </div>
    </DialogFrame>
  );
}
