// The room chat in the side column: the history as bubbles and poll cards, who is typing, the
// reply bar and the composer, and the reaction bar over it.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { playMessageBeep } from '../../core/prefs/beep';
import { PrefsStore, usePrefs } from '../../core/prefs/prefs-store';
import { maskProfanity } from '../../core/prefs/profanity';
import { SessionStore } from '../../core/session/session-store';
import { useShallow } from '../../kit/store';
import { roomMediaLink } from '../derived';
import { RoomStore } from '../room-store';
import type { RoomMessage } from './records';
import { ChatList, type ChatListHandle } from './chat-list';
import { roomChatView } from './chat-view';
import { parse } from './codec';
import { Composer } from './composer';
import { isEmojiMessage, isSystemMessage } from './message-type';
import { typingLine } from './panel-logic';
import './chat.css';

/** Whether newly merged messages call for the message sound. The service's own notices carry no
 * author, and they sound too ("… заходит в комнату" is news). */
export function wantsSound(
  messages: readonly RoomMessage[],
  me: string | null,
  blocked: ReadonlySet<string>,
) {
  return messages.some((m) => {
    const author = m.user_id || null;
    if (author !== null && (author === me || blocked.has(author))) return false;
    if (author === null && !isSystemMessage(m)) return false;
    if (isEmojiMessage(m)) return false;
    const kind = parse(m.text, m.wire_payload).kind;
    return kind === 'plain' || kind === 'moment';
  });
}

export function ChatPanel() {
  const { messages, blocked, room, typing, error, playback } = RoomStore(
    useShallow((s) => ({
      messages: s.messages,
      blocked: s.blocked,
      room: s.room,
      typing: s.typing,
      error: s.error,
      playback: s.playback,
    })),
  );
  const me = SessionStore((s) => s.user?.id ?? null);
  const profanity = usePrefs((s) => s.profanityFilter);
  const view = useMemo(() => roomChatView({ messages, blocked, room }), [messages, blocked, room]);
  const mask = useMemo(() => (t: string) => maskProfanity(t, profanity), [profanity]);
  const [reply, setReply] = useState<RoomMessage | null>(null);
  const list = useRef<ChatListHandle>(null);
  const composerFocus = useRef<() => void>(() => {});
  const replyTo = useCallback((m: RoomMessage) => {
    setReply(m);
    composerFocus.current();
  }, []);

  useEffect(
    () =>
      RoomStore.onNewMessages((fresh) => {
        const { messageSound } = PrefsStore.getState();
        if (messageSound && wantsSound(fresh, me, RoomStore.getState().blocked)) playMessageBeep();
      }),
    [me],
  );

  const typingNames = Object.values(typing);
  const line = typingLine(typingNames);
  const hasVideo = !!roomMediaLink(room, playback);

  return (
    <section className="chat-panel" aria-label="Чат комнаты">
      <ChatList ref={list} view={view} me={me} mask={mask} onReply={replyTo} />
      <div className="chat-panel__below">
        {line && (
          <p className="chat-panel__typing" aria-live="polite">
            {line}
          </p>
        )}
        {error && (
          <p className="chat-panel__error" role="alert">
            {error}
          </p>
        )}
      </div>
      <Composer
        me={me}
        isOwner={!!room && room.owner_id === me}
        hasVideo={hasVideo}
        reply={reply}
        view={view}
        mask={mask}
        onReply={setReply}
        onSent={() => list.current?.stickToBottom()}
        focusRef={composerFocus}
      />
    </section>
  );
}
