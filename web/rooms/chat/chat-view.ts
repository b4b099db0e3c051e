// What the chat panel shows, folded from the room's message history. Every client folds the same
// history the same way, so the order is fixed here and nothing from another client is trusted.
import type { RoomMessage } from '../types';
import { decodeNote, parse, type ChatPayload } from './codec';
import { isEmojiOnly, MESSAGE_REACTION_EMOJI, productEmoji } from './emoji';

export const MAX_POLL_OPTIONS = 6;

export type ChatRow =
  | {
      kind: 'message';
      message: RoomMessage;
      payload: Extract<ChatPayload, { kind: 'plain' | 'moment' }>;
      /** One pictographic character alone: shown large. */
      emojiOnly: boolean;
      avatarUrl: string | null;
    }
  | { kind: 'poll'; message: RoomMessage; pollId: string; avatarUrl: string | null };

export interface Poll {
  id: string;
  creatorId: string | null;
  question: string;
  options: string[];
  /** Voter to the index of the option chosen. */
  votes: Map<string, number>;
  closed: boolean;
}

export interface Note {
  id: string;
  authorId: string | null;
  authorName: string;
  avatarUrl: string | null;
  text: string;
  seconds: number | null;
  createdAt: string;
}

export interface ChatView {
  chat: ChatRow[];
  /** By poll id, lower-cased. */
  polls: Map<string, Poll>;
  /** Message id to (reacting user to emoji); users in the order their current emoji was first chosen. */
  reactions: Map<string, Map<string, string>>;
  /** Newest first. */
  notes: Note[];
  /** The shared start, or null when there is none (a countdown of 0 cancels). */
  countdownMs: number | null;
}

/** An address that may go into an image or a link: http(s) only. */
export function httpUrl(raw: unknown): string | null {
  if (typeof raw !== 'string' || raw.length > 4096) return null;
  try {
    const u = new URL(raw);
    return u.protocol === 'https:' || u.protocol === 'http:' ? u.href : null;
  } catch {
    return null;
  }
}

const createdAt = (m: RoomMessage) => (typeof m.created_at === 'string' ? m.created_at : '');

/** History order; equal times go by id so that every client, whatever the arrival order, agrees. */
function ordered(messages: readonly RoomMessage[]): RoomMessage[] {
  const cmp = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
  const records = messages.filter((m): m is RoomMessage => typeof m === 'object' && m !== null);
  return records.sort((a, b) => cmp(createdAt(a), createdAt(b)) || cmp(String(a.id), String(b.id)));
}

/** The fold of the history with the blocked users' messages left out. */
export function foldChat(messages: readonly RoomMessage[], blocked: ReadonlySet<string>): ChatView {
  const chat: ChatRow[] = [];
  const polls = new Map<string, Poll>();
  const reactions = new Map<string, Map<string, string>>();
  const notes = new Map<string, Note>();
  let countdownMs: number | null = null;
  const seen = new Set<string>();

  for (const m of ordered(messages)) {
    if (typeof m.id !== 'string' || seen.has(m.id)) continue;
    seen.add(m.id);
    const author = typeof m.user_id === 'string' && m.user_id !== '' ? m.user_id : null;
    if (author !== null && blocked.has(author)) continue;
    const p = parse(m.text, m.wire_payload);
    const key = m.id.toLowerCase();
    switch (p.kind) {
      case 'plain':
        if (String(m.type).toLowerCase() === 'emoji') break;
        chat.push({
          kind: 'message',
          message: m,
          payload: p,
          emojiOnly: isEmojiOnly(p.text),
          avatarUrl: httpUrl(m.avatar_url),
        });
        break;
      case 'moment':
        chat.push({
          kind: 'message',
          message: m,
          payload: p,
          emojiOnly: false,
          avatarUrl: httpUrl(m.avatar_url),
        });
        break;
      case 'note': {
        const e = decodeNote(m.text);
        if (e?.a === 'c' && e.t !== '') {
          notes.set(key, {
            id: key,
            authorId: author,
            authorName: (typeof m.display_name === 'string' && m.display_name.trim()) || 'Гость',
            avatarUrl: httpUrl(m.avatar_url),
            text: e.t,
            seconds: e.s ?? null,
            createdAt: createdAt(m),
          });
        } else if (e?.a === 'd' && e.id !== '') notes.delete(e.id.toLowerCase());
        break;
      }
      case 'poll': {
        const e = p.event;
        if (e?.a === 'c') {
          if (e.o.length < 2 || polls.has(key)) break;
          polls.set(key, {
            id: key,
            creatorId: author,
            question: e.q,
            options: e.o.slice(0, MAX_POLL_OPTIONS),
            votes: new Map(),
            closed: false,
          });
          chat.push({ kind: 'poll', message: m, pollId: key, avatarUrl: httpUrl(m.avatar_url) });
        } else if (e) {
          const poll = polls.get(e.id.toLowerCase());
          if (!poll || poll.closed || author === null) break;
          if (e.a === 'x' && author === poll.creatorId) poll.closed = true;
          if (e.a === 'v' && e.i >= 0 && e.i < poll.options.length) poll.votes.set(author, e.i);
        }
        break;
      }
      case 'countdown':
        countdownMs = p.targetEpochMs > 0 ? p.targetEpochMs : null;
        break;
      case 'message_reaction': {
        const emoji = productEmoji(MESSAGE_REACTION_EMOJI, p.emoji);
        if (emoji === null || author === null) break;
        const byUser = reactions.get(p.messageId) ?? new Map<string, string>();
        const had = byUser.get(author);
        // Removed then set, so that the order follows when each current emoji was chosen.
        byUser.delete(author);
        if (had !== emoji) byUser.set(author, emoji);
        if (byUser.size) reactions.set(p.messageId, byUser);
        else reactions.delete(p.messageId);
        break;
      }
      case 'timed_reaction':
      case 'pointer':
        break;
    }
  }
  return { chat, polls, reactions, notes: [...notes.values()].reverse(), countdownMs };
}

export interface ReactionPill {
  emoji: string;
  count: number;
  mine: boolean;
}

/** The pills under a message: each emoji with its count, in first-seen order, the user's own marked. */
export function reactionPills(view: ChatView, messageId: string, me: string | null): ReactionPill[] {
  const pills = new Map<string, ReactionPill>();
  for (const [user, emoji] of view.reactions.get(messageId) ?? []) {
    const pill = pills.get(emoji) ?? { emoji, count: 0, mine: false };
    pill.count += 1;
    pill.mine ||= user === me;
    pills.set(emoji, pill);
  }
  return [...pills.values()];
}

/** A fold that answers the same object for the same list and set, as long as they are the last pair asked. */
export function createChatView(): (
  messages: readonly RoomMessage[],
  blocked: ReadonlySet<string>,
) => ChatView {
  let last: { messages: readonly RoomMessage[]; blocked: ReadonlySet<string>; view: ChatView } | null = null;
  return (messages, blocked) => {
    if (last && last.messages === messages && last.blocked === blocked) return last.view;
    last = { messages, blocked, view: foldChat(messages, blocked) };
    return last.view;
  };
}

/** The one the room screens share. */
export const chatView = createChatView();
