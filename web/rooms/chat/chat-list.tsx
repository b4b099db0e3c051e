// The chat's rows: bubbles grouped by author, system lines and poll cards, in a list that stays at
// the bottom while the user is near it.
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from 'react';
import { usePrefs } from '../../core/prefs/prefs-store';
import type { RoomMessage } from './records';
import { reactionPills, type ChatView } from './chat-view';
import { MessageMenu, type MenuAt } from './message-menu';
import { isSystemMessage } from './message-type';
import { MessageRow, type MessageRowData } from './message-row';
import { drawnToReveal, firstDrawn, groupRows, replyPreview, ROWS_DRAWN } from './panel-logic';
import { PollCard } from './poll-card';

/** Within this many px of the bottom the list follows new rows. */
const STICK_PX = 60;
const HIGHLIGHT_MS = 1200;

export interface ChatListHandle {
  stickToBottom(): void;
}

interface Props {
  view: ChatView;
  me: string | null;
  mask: (text: string) => string;
  onReply(message: RoomMessage): void;
  /** Rows drawn at first and added by each «earlier» press. */
  page?: number;
}

export const ChatList = forwardRef<ChatListHandle, Props>(function ChatList(
  { view, me, mask, onReply, page = ROWS_DRAWN },
  ref,
) {
  const box = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const [highlight, setHighlight] = useState<string | null>(null);
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [drawn, setDrawn] = useState(page);
  // Set before drawing more rows above: the scroll height to hold still, or the row to bring into view.
  const heldFrom = useRef<number | null>(null);
  const revealing = useRef<string | null>(null);
  const avatars = usePrefs((s) => s.chatAvatars);
  const times = usePrefs((s) => s.chatTimes);
  const places = useMemo(() => groupRows(view.chat), [view.chat]);
  const byId = useMemo(() => new Map(view.chat.map((r) => [r.message.id, r.message])), [view.chat]);

  const toBottom = () => {
    const el = box.current;
    if (el) el.scrollTop = el.scrollHeight;
  };
  useImperativeHandle(ref, () => ({
    stickToBottom() {
      stick.current = true;
      toBottom();
    },
  }));
  useLayoutEffect(() => {
    if (stick.current) toBottom();
  }, [view.chat]);
  // Rows lay out only once seen, so a new row is taller than the list guessed when it scrolled; and
  // the list shrinks under a reply bar or a typing line. Either way, at the bottom it stays there.
  const rowsBox = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const list = box.current;
    const rows = rowsBox.current;
    if (!list || !rows || typeof ResizeObserver === 'undefined') return;
    const follow = new ResizeObserver(() => {
      if (stick.current) toBottom();
    });
    follow.observe(list);
    follow.observe(rows);
    return () => follow.disconnect();
  }, []);

  const scrollToRow = useCallback((id: string) => {
    const el = box.current?.querySelector(`[data-message-id="${CSS.escape(id)}"]`);
    if (!el) return false;
    el.scrollIntoView({ block: 'center', behavior: 'smooth' });
    setHighlight(id);
    setTimeout(() => setHighlight((h) => (h === id ? null : h)), HIGHLIGHT_MS);
    return true;
  }, []);
  useLayoutEffect(() => {
    const el = box.current;
    if (el && heldFrom.current !== null) el.scrollTop += el.scrollHeight - heldFrom.current;
    heldFrom.current = null;
    if (revealing.current !== null) scrollToRow(revealing.current);
    revealing.current = null;
  }, [drawn, scrollToRow]);

  const chatRows = view.chat;
  const showReplied = useCallback(
    (id: string) => {
      if (scrollToRow(id)) return;
      // The quoted message is above the drawn rows: draw down to it first.
      const index = chatRows.findIndex((r) => r.message.id === id);
      if (index < 0) return;
      revealing.current = id;
      setDrawn((d) => drawnToReveal(chatRows.length, index, d));
    },
    [chatRows, scrollToRow],
  );
  const drawEarlier = () => {
    heldFrom.current = box.current?.scrollHeight ?? null;
    setDrawn((d) => d + page);
  };
  const from = firstDrawn(view.chat.length, drawn);
  const openMenu = useCallback(
    (at: { x: number; y: number }, row: MessageRowData) => setMenu({ ...at, row }),
    [],
  );

  return (
    <div
      className="chat-list"
      ref={box}
      role="log"
      aria-label="Сообщения"
      onScroll={(e) => {
        const el = e.currentTarget;
        stick.current = el.scrollHeight - el.scrollTop - el.clientHeight <= STICK_PX;
        // Back at the newest rows: let the earlier ones go again.
        if (stick.current && drawn > page) setDrawn(page);
      }}
    >
      <div className="chat-list__rows" ref={rowsBox}>
        {view.chat.length === 0 && <p className="chat-list__empty">Сообщений пока нет — напишите первым.</p>}
        {from > 0 && (
          <button type="button" className="chat-list__earlier" onClick={drawEarlier}>
            Показать более ранние сообщения
          </button>
        )}
        {view.chat.slice(from).map((row, at) => {
          const i = from + at;
          if (row.kind === 'poll') {
            const poll = view.polls.get(row.pollId);
            return poll ? (
              <PollCard key={row.message.id} poll={poll} me={me} messageId={row.message.id} />
            ) : null;
          }
          if (isSystemMessage(row.message)) {
            return (
              <p key={row.message.id} className="chat-list__system" data-message-id={row.message.id}>
                {mask(row.payload.text)}
              </p>
            );
          }
          const target = row.message.reply_to_id ? byId.get(row.message.reply_to_id) : undefined;
          return (
            <MessageRow
              key={row.message.id}
              row={row}
              place={places[i]}
              me={me}
              showAvatar={avatars}
              showTime={times}
              highlighted={highlight === row.message.id}
              pills={reactionPills(view, row.message.id, me)}
              quote={target ? replyPreview(target, view, me, mask) : null}
              replyToId={target ? target.id : null}
              mask={mask}
              onReply={onReply}
              onShowReplied={showReplied}
              onMenu={openMenu}
            />
          );
        })}
      </div>
      {menu && (
        <MessageMenu
          at={menu}
          me={me}
          onReply={() => onReply(menu.row.message)}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
});
