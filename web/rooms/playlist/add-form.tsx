// Adding to the playlist: a pasted link, or in the desktop shell a video chosen on VK Video or Rutube.
import { useEffect, useRef, useState } from 'react';
import { onMediaPicked, openMediaPicker } from '../../core/vk';
import { platform } from '../../core/platform';
import { useEscape } from '../../kit';
import { parseWebLink } from '../players/links';
import { RoomStore } from '../room-store';
import { queueItemFor } from './new-item';

export function AddForm({ onClose, onError }: { onClose: () => void; onError: (text: string) => void }) {
  const enqueue = RoomStore((s) => s.enqueue);
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const desktop = platform().mediaPicker !== null;
  const report = useRef(onError);
  report.current = onError;
  useEscape(onClose);

  // Every video chosen in the picker while the form is open goes in at once.
  useEffect(
    () =>
      onMediaPicked(({ url, title }) => {
        const item = queueItemFor(url, title);
        if (item) void enqueue(item).then((failed) => failed && report.current(failed));
      }),
    [enqueue],
  );

  const invalid = text.trim() !== '' && !parseWebLink(text);
  const submit = async () => {
    const item = queueItemFor(text);
    if (!item || busy) return;
    setBusy(true);
    const failed = await enqueue(item);
    setBusy(false);
    if (failed) onError(failed);
    else onClose();
  };

  return (
    <form
      className="playlist__add"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <div className="playlist__add-row">
        <input
          className="playlist__input"
          aria-label="Ссылка на видео"
          placeholder="Ссылка на VK Видео, Rutube или YouTube"
          value={text}
          autoFocus
          aria-invalid={invalid || undefined}
          onChange={(e) => setText(e.target.value)}
        />
        <button type="submit" className="zeyo-btn zeyo-btn--gradient" disabled={busy || !parseWebLink(text)}>
          {busy ? 'Добавляем…' : 'Добавить'}
        </button>
      </div>
      {invalid && <p className="playlist__hint">Нужна ссылка вида https://…</p>}
      {desktop && (
        <p className="playlist__sites">
          или выбрать на
          <button type="button" className="playlist__site" onClick={() => openMediaPicker('vk')}>
            VK Видео
          </button>
          <button type="button" className="playlist__site" onClick={() => openMediaPicker('rutube')}>
            Rutube
          </button>
        </p>
      )}
    </form>
  );
}
