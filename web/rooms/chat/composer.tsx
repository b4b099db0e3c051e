// The chat's composer: the text box with its toggles (moment, reactions, poll) and the send button,
// the reply bar above it, and the reaction bar when the reactions toggle is on.
import {
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type MutableRefObject,
  type SetStateAction,
} from 'react';
import { IconButton, useEscape } from '../../kit';
import { expectedPosition } from '../derived';
import { ReactionBar } from '../reactions/reaction-bar';
import { RoomStore } from '../room-store';
import type { RoomMessage } from './records';
import type { ChatView } from './chat-view';
import { ChatDraft } from './draft-store';
import { momentLabel, replyPreview, restoreDraft, TEXT_MAX } from './panel-logic';
import { PollComposer } from './poll-composer';

const BOX_MAX_PX = 120;

interface Props {
  me: string | null;
  isOwner: boolean;
  hasVideo: boolean;
  reply: RoomMessage | null;
  view: ChatView;
  mask: (text: string) => string;
  onReply: Dispatch<SetStateAction<RoomMessage | null>>;
  onSent(): void;
  focusRef: MutableRefObject<() => void>;
}

/** The room's position now, or null without a playback state. */
const positionNow = () => {
  const p = RoomStore.getState().playback;
  return p ? expectedPosition(p) : null;
};

export function Composer({ me, isOwner, hasVideo, reply, view, mask, onReply, onSent, focusRef }: Props) {
  const code = RoomStore((s) => s.room?.room_code ?? '');
  const text = ChatDraft((s) => s.drafts[code] ?? '');
  const setText = (t: string | ((current: string) => string)) => ChatDraft.getState().write(code, t);
  const [moment, setMoment] = useState(false);
  const [reactions, setReactions] = useState(false);
  const [polling, setPolling] = useState(false);
  const playback = RoomStore((s) => s.playback);
  const box = useRef<HTMLTextAreaElement>(null);
  const [, tick] = useState(0);
  focusRef.current = () => box.current?.focus();
  // While a reply is chosen, Escape cancels it (unless something opened since takes Escape first).
  useEscape(() => onReply(null), reply !== null);

  // The placeholder shows the moment as the video moves.
  const momentOn = moment && hasVideo && playback !== null;
  useEffect(() => {
    if (!momentOn) return;
    const t = setInterval(() => tick((n) => n + 1), 1000);
    return () => clearInterval(t);
  }, [momentOn]);

  useEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, BOX_MAX_PX)}px`;
  }, [text]);

  async function send() {
    const sent = text;
    if (!sent.trim()) return;
    const replyTo = reply;
    const seconds = momentOn ? positionNow() : null;
    setText('');
    onReply(null);
    setMoment(false);
    onSent();
    const ok = await RoomStore.getState().send(sent, {
      momentSeconds: seconds,
      replyToId: replyTo?.id ?? null,
    });
    if (!ok) {
      setText((current) => restoreDraft(current, sent));
      // A reply chosen meanwhile stays.
      if (replyTo) onReply((r) => r ?? replyTo);
    }
  }

  const position = momentOn ? positionNow() : null;
  const quote = reply && replyPreview(reply, view, me, mask);

  return (
    <div className="chat-composer">
      {quote && (
        <div className="chat-composer__reply">
          <div className="chat-composer__reply-text">
            <span className="msg__quote-author">{quote.author}</span>
            <span className="msg__quote-text">{quote.text}</span>
          </div>
          <IconButton icon="close" label="Отменить ответ" size={16} onClick={() => onReply(null)} />
        </div>
      )}
      {reactions && hasVideo && <ReactionBar />}
      <div className="chat-composer__row">
        <textarea
          ref={box}
          className="chat-composer__box"
          rows={1}
          value={text}
          maxLength={TEXT_MAX}
          aria-label="Сообщение"
          placeholder={position !== null ? `Момент ${momentLabel(position)}…` : 'Сообщение'}
          onChange={(e) => {
            setText(e.target.value);
            RoomStore.getState().notifyTyping();
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void send();
            }
          }}
        />
        <div className="chat-composer__tools">
          {hasVideo && (
            <IconButton
              icon="clock"
              label={moment ? 'Не прикреплять момент видео' : 'Прикрепить текущий момент видео'}
              aria-pressed={moment}
              accent={moment}
              onClick={() => setMoment(!moment)}
            />
          )}
          {hasVideo && (
            <IconButton
              icon="smile"
              label={reactions ? 'Скрыть реакции' : 'Реакции на видео: клик — одна, удержание — поток'}
              aria-pressed={reactions}
              accent={reactions}
              onClick={() => setReactions(!reactions)}
            />
          )}
          {isOwner && (
            <IconButton icon="poll" label="Запустить голосование" onClick={() => setPolling(true)} />
          )}
          <IconButton
            icon="send"
            label="Отправить"
            accent
            disabled={!text.trim()}
            onClick={() => void send()}
          />
        </div>
      </div>
      {polling && <PollComposer onClose={() => setPolling(false)} />}
    </div>
  );
}
