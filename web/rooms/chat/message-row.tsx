// One chat bubble: the quoted reply, the moment chip, the text, the reactions under it and the
// tools beside it.
import { memo } from 'react';
import { Avatar, Icon, IconButton } from '../../kit';
import { formatTime } from '../../kit/format';
import { RoomStore } from '../room-store';
import type { RoomMessage } from './records';
import type { ChatRow, ReactionPill } from './chat-view';
import { MESSAGE_REACTION_EMOJI } from '../reactions/emoji';
import type { ReplyPreview, RowPlace } from './panel-logic';
import { momentLabel } from './panel-logic';

export type MessageRowData = Extract<ChatRow, { kind: 'message' }>;

interface Props {
  row: MessageRowData;
  place: RowPlace;
  me: string | null;
  showAvatar: boolean;
  showTime: boolean;
  highlighted: boolean;
  pills: ReactionPill[];
  quote: ReplyPreview | null;
  replyToId: string | null;
  mask: (text: string) => string;
  onReply(m: RoomMessage): void;
  onShowReplied(id: string): void;
  onMenu(at: { x: number; y: number }, row: MessageRowData): void;
}

export const authorName = (m: RoomMessage) =>
  (typeof m.display_name === 'string' && m.display_name.trim()) || 'Участник';

const samePills = (a: ReactionPill[], b: ReactionPill[]) =>
  a.length === b.length &&
  a.every((x, i) => x.emoji === b[i].emoji && x.count === b[i].count && x.mine === b[i].mine);

/** Rows re-render only when what they show changed: a long chat commits one new row, not all of them. */
function same(a: Props, b: Props): boolean {
  return (
    a.row.message === b.row.message &&
    a.row.payload.text === b.row.payload.text &&
    (a.row.payload.kind === 'moment' ? a.row.payload.seconds : null) ===
      (b.row.payload.kind === 'moment' ? b.row.payload.seconds : null) &&
    a.row.emojiOnly === b.row.emojiOnly &&
    a.row.avatarUrl === b.row.avatarUrl &&
    a.place.first === b.place.first &&
    a.place.last === b.place.last &&
    a.me === b.me &&
    a.showAvatar === b.showAvatar &&
    a.showTime === b.showTime &&
    a.highlighted === b.highlighted &&
    samePills(a.pills, b.pills) &&
    a.quote?.author === b.quote?.author &&
    a.quote?.text === b.quote?.text &&
    a.replyToId === b.replyToId &&
    a.mask === b.mask &&
    a.onReply === b.onReply &&
    a.onShowReplied === b.onShowReplied &&
    a.onMenu === b.onMenu
  );
}

export const MessageRow = memo(function MessageRow(p: Props) {
  const { row, place, me, pills, quote } = p;
  const m = row.message;
  const mine = me !== null && m.user_id === me;
  const react = (emoji: string) => void RoomStore.getState().react(m.id, emoji);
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
        p.onMenu({ x: e.clientX, y: e.clientY }, row);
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
            <button type="button" className="msg__quote" onClick={() => p.onShowReplied(p.replyToId!)}>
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
        <IconButton icon="reply" label="Ответить" size={16} onClick={() => p.onReply(m)} />
        <IconButton
          icon="more"
          label="Ещё"
          size={16}
          onClick={(e) => {
            const r = e.currentTarget.getBoundingClientRect();
            p.onMenu({ x: r.left, y: r.bottom }, row);
          }}
        />
      </div>
    </div>
  );
}, same);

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
