// One chat bubble: the quoted reply, the moment chip, the text, the reactions under it and the
// tools beside it.
import { Avatar, Icon, IconButton } from '../../kit';
import { formatTime } from '../../kit/format';
import { RoomStore } from '../room-store';
import type { RoomMessage } from '../types';
import { reactionPills, type ChatRow, type ChatView } from './chat-view';
import { MESSAGE_REACTION_EMOJI } from './emoji';
import { momentLabel, replyPreview, type RowPlace } from './panel-logic';

type MessageRowData = Extract<ChatRow, { kind: 'message' }>;

interface Props {
  row: MessageRowData;
  view: ChatView;
  place: RowPlace;
  me: string | null;
  showAvatar: boolean;
  showTime: boolean;
  highlighted: boolean;
  replyTo: RoomMessage | null;
  mask: (text: string) => string;
  onReply(): void;
  onShowReplied(id: string): void;
  onMenu(at: { x: number; y: number }): void;
}

export const authorName = (m: RoomMessage) =>
  (typeof m.display_name === 'string' && m.display_name.trim()) || 'Участник';

export function MessageRow(p: Props) {
  const { row, place, me } = p;
  const m = row.message;
  const mine = me !== null && m.user_id === me;
  const react = (emoji: string) => void RoomStore.getState().react(m.id, emoji);
  const pills = reactionPills(p.view, m.id, me);
  const quote = p.replyTo && replyPreview(p.replyTo, p.view, me, p.mask);
  // '' for a time that does not read (or that no date can hold).
  const time = formatTime(m.created_at);
  const cls = ['msg', mine ? 'msg--mine' : 'msg--other'];
  if (place.first) cls.push('msg--first');
  if (place.last) cls.push('msg--last');
  if (p.highlighted) cls.push('msg--highlight');

  return (
    <div
      className={cls.join(' ')}
      data-message-id={m.id}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onMenu({ x: e.clientX, y: e.clientY });
      }}
    >
      {!mine && p.showAvatar && (
        <div className="msg__avatar">
          {place.last && <Avatar name={authorName(m)} url={row.avatarUrl} size={28} />}
        </div>
      )}
      <div className="msg__body">
        {place.first && !mine && <div className="msg__author">{authorName(m)}</div>}
        <div className={row.emojiOnly ? 'msg__bubble msg__bubble--emoji' : 'msg__bubble'}>
          {quote && (
            <button type="button" className="msg__quote" onClick={() => p.onShowReplied(p.replyTo!.id)}>
              <span className="msg__quote-author">{quote.author}</span>
              <span className="msg__quote-text">{quote.text}</span>
            </button>
          )}
          {row.payload.kind === 'moment' && <MomentChip seconds={row.payload.seconds} />}
          {row.payload.text && <span className="msg__text">{p.mask(row.payload.text)}</span>}
        </div>
        {pills.length > 0 && (
          <div className="msg__pills">
            {pills.map((pill) => (
              <button
                key={pill.emoji}
                type="button"
                className={pill.mine ? 'msg__pill msg__pill--mine' : 'msg__pill'}
                aria-pressed={pill.mine}
                aria-label={`${pill.emoji} ${pill.count}`}
                onClick={() => react(pill.emoji)}
              >
                <span aria-hidden="true">{pill.emoji}</span>
                <span>{pill.count}</span>
              </button>
            ))}
          </div>
        )}
        {place.last && p.showTime && time && <time className="msg__time">{time}</time>}
      </div>
      <div className="msg__tools">
        {MESSAGE_REACTION_EMOJI.slice(0, 3).map((e) => (
          <button
            key={e}
            type="button"
            className="msg__tool-emoji"
            aria-label={`Реакция ${e}`}
            title={`Реакция ${e}`}
            onClick={() => react(e)}
          >
            {e}
          </button>
        ))}
        <IconButton icon="reply" label="Ответить" size={16} onClick={p.onReply} />
        <IconButton
          icon="more"
          label="Ещё"
          size={16}
          onClick={(e) => {
            const r = e.currentTarget.getBoundingClientRect();
            p.onMenu({ x: r.left, y: r.bottom });
          }}
        />
      </div>
    </div>
  );
}

function MomentChip({ seconds }: { seconds: number }) {
  const label = momentLabel(seconds);
  return (
    <button
      type="button"
      className="msg__moment"
      title="Перемотать к этому моменту"
      aria-label={`Момент ${label}`}
      onClick={() => void RoomStore.getState().seekTo(seconds)}
    >
      <Icon name="clock" size={14} />
      {label}
    </button>
  );
}
