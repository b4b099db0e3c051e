// What the chat panel shows, folded from the room's message history. Every client folds the same
// history the same way, so the order is fixed here and nothing from another client is trusted.
import type { RoomMessage } from './records';
import { decodeNote, parse, type ChatPayload } from './codec';
import { isEmojiOnly, MESSAGE_REACTION_EMOJI, reactionEmoji } from '../reactions/emoji';
import { isEmojiMessage, isSystemMessage } from './message-type';

export const MAX_POLL_OPTIONS = 6;
/** A shared start further than this from now, either way, is no evening anyone plans: dropped. */
export const COUNTDOWN_WINDOW_MS = 7 * 24 * 3600 * 1000;

/** What the fold needs beside the history: who owns the room now, and the time now. */
export interface FoldContext {
  ownerId: string | null;
  now: number;
}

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

// Avatars repeat from message to message; parsing each address once keeps long folds fast.
const checkedUrls = new Map<string, string | null>();
const CHECKED_URLS_MAX = 500;

/** An address that may go into an image or a link: http(s) only. */
export function httpUrl(raw: unknown): string | null {
  if (typeof raw !== 'string' || raw.length > 4096) return null;
  const known = checkedUrls.get(raw);
  if (known !== undefined) return known;
  let url: string | null = null;
  try {
    const u = new URL(raw);
    url = u.protocol === 'https:' || u.protocol === 'http:' ? u.href : null;
  } catch {
    url = null;
  }
  if (checkedUrls.size >= CHECKED_URLS_MAX) checkedUrls.clear();
  checkedUrls.set(raw, url);
  return url;
}

const createdAt = (m: RoomMessage) => (typeof m.created_at === 'string' ? m.created_at : '');

/** History order; equal times go by id so that every client, whatever the arrival order, agrees. */
function ordered(messages: readonly RoomMessage[]): RoomMessage[] {
  // Without a string id a message can be neither ordered nor referred to.
  const keyed: { at: string; id: string; m: RoomMessage }[] = [];
  let sorted = true;
  for (const m of messages) {
    if (typeof m !== 'object' || m === null || typeof m.id !== 'string') continue;
    const k = { at: createdAt(m), id: m.id, m };
    const prev = keyed[keyed.length - 1];
    if (prev && (prev.at > k.at || (prev.at === k.at && prev.id > k.id))) sorted = false;
    keyed.push(k);
  }
  // The store keeps its list in order already; sorting is for whatever arrives otherwise.
  if (!sorted) {
    keyed.sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  }
  return keyed.map((k) => k.m);
}

/** The kind of the service's notice that the room has a new host (its `wire_payload`). */
export const OWNER_CHANGED = 'owner_changed';

/**
 * The host before a host-change notice, when `m` is one: only the service writes notices (they have
 * no author), and only a notice whose payload names both hosts counts.
 */
function ownerBefore(m: RoomMessage): string | null {
  if (m.user_id !== null && m.user_id !== undefined) return null;
  if (!isSystemMessage(m)) return null;
  const w = m.wire_payload;
  if (typeof w !== 'object' || w === null) return null;
  const { kind, owner_id: now, previous_owner_id: before } = w as Record<string, unknown>;
  const isId = (v: unknown): v is string => typeof v === 'string' && v !== '' && v.length <= 256;
  return kind === OWNER_CHANGED && isId(now) && isId(before) ? before : null;
}

/**
 * Who hosted the room when each message was written: today's owner back to the newest host-change
 * notice, that notice's former host before it, and so on.
 */
function ownersAt(messages: readonly RoomMessage[], ownerId: string | null): (string | null)[] {
  const owners = new Array<string | null>(messages.length);
  let owner = ownerId;
  for (let i = messages.length - 1; i >= 0; i--) {
    owners[i] = owner;
    owner = ownerBefore(messages[i]) ?? owner;
  }
  return owners;
}

/**
 * The fold of the history with the blocked users' messages left out. Only the host sets or cancels
 * the countdown; a note goes away only by its author or the host — the host at the time the message
 * was written, so handing the room over changes nothing already decided.
 */
export function foldChat(
  messages: readonly RoomMessage[],
  blocked: ReadonlySet<string>,
  { ownerId, now }: FoldContext = { ownerId: null, now: Date.now() },
): ChatView {
  const chat: ChatRow[] = [];
  const polls = new Map<string, Poll>();
  const reactions = new Map<string, Map<string, string>>();
  const notes = new Map<string, Note>();
  let countdownMs: number | null = null;
  const seen = new Set<string>();

  const history = ordered(messages);
  const owners = ownersAt(history, ownerId);
  for (let i = 0; i < history.length; i++) {
    const m = history[i];
    if (seen.has(m.id)) continue;
    seen.add(m.id);
    const author = typeof m.user_id === 'string' && m.user_id !== '' ? m.user_id : null;
    if (author !== null && blocked.has(author)) continue;
    const p = parse(m.text, m.wire_payload);
    const key = m.id.toLowerCase();
    switch (p.kind) {
      case 'plain':
        if (isEmojiMessage(m)) break;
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
        } else if (e?.a === 'd' && e.id !== '') {
          const id = e.id.toLowerCase();
          const target = notes.get(id);
          if (target && author !== null && (author === target.authorId || author === owners[i]))
            notes.delete(id);
        }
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
      case 'countdown': {
        if (author === null || author !== owners[i]) break;
        const t = p.targetEpochMs;
        if (t === 0) countdownMs = null;
        else if (Math.abs(t - now) <= COUNTDOWN_WINDOW_MS) countdownMs = t;
        break;
      }
      case 'message_reaction': {
        const emoji = reactionEmoji(MESSAGE_REACTION_EMOJI, p.emoji);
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

/**
 * A fold that answers the same object for the same list, set and owner, as long as they are the last
 * asked. The clock is read only when it folds again.
 */
export function createChatView(
  clock: () => number = () => Date.now(),
): (messages: readonly RoomMessage[], blocked: ReadonlySet<string>, ownerId?: string | null) => ChatView {
  let last: {
    messages: readonly RoomMessage[];
    blocked: ReadonlySet<string>;
    ownerId: string | null;
    view: ChatView;
  } | null = null;
  return (messages, blocked, ownerId = null) => {
    if (last && last.messages === messages && last.blocked === blocked && last.ownerId === ownerId) {
      return last.view;
    }
    last = { messages, blocked, ownerId, view: foldChat(messages, blocked, { ownerId, now: clock() }) };
    return last.view;
  };
}

/** The one the room screens share. */
export const chatView = createChatView();

/** The chat view of the room a store holds. */
export const roomChatView = (s: {
  messages: readonly RoomMessage[];
  blocked: ReadonlySet<string>;
  room: { owner_id?: unknown } | null;
}): ChatView =>
  chatView(s.messages, s.blocked, typeof s.room?.owner_id === 'string' ? s.room.owner_id : null);
