// The chat panel's decisions, kept out of the components: groups of bubbles, the typing line, reply
// previews, the moment label, poll tallies and what the poll composer may offer.
import type { QueueItem } from '../playlist/records';
import type { RoomMessage } from './records';
import type { ChatRow, ChatView, Poll } from './chat-view';
import { isSystemMessage } from './message-type';

export const TEXT_MAX = 2000;
export const QUESTION_MAX = 140;
export const OPTION_MAX = 80;
export const OPTIONS_MAX = 6;
export const SUGGESTIONS_MAX = 8;

export interface RowPlace {
  /** First bubble of a run of one author: the name goes here. */
  first: boolean;
  /** Last bubble of the run: the avatar and the time go here. */
  last: boolean;
}

/** Where each row stands in its group; system lines and polls break groups. */
export function groupRows(rows: readonly ChatRow[]): RowPlace[] {
  const bubble = (r: ChatRow | undefined) => r?.kind === 'message' && !isSystemMessage(r.message);
  const sameRun = (a: ChatRow | undefined, b: ChatRow | undefined) =>
    bubble(a) && bubble(b) && a!.message.user_id === b!.message.user_id;
  return rows.map((r, i) => ({ first: !sameRun(rows[i - 1], r), last: !sameRun(r, rows[i + 1]) }));
}

/** How many of the newest rows the list draws at first, and how many more each «earlier» press adds:
 * an evening's chat grows into thousands of rows, and every drawn row costs the page memory. */
export const ROWS_DRAWN = 150;

/** Index of the first drawn row when `drawn` rows are asked for out of `total`. */
export const firstDrawn = (total: number, drawn: number) => Math.max(0, total - drawn);

/** The count of rows to draw so that the row at `index` is drawn, with a few above it for context. */
export const drawnToReveal = (total: number, index: number, drawn: number) =>
  Math.max(drawn, total - Math.max(0, index - 5));

/** "{a} печатает…" and the rest, or null when nobody types. */
export function typingLine(names: readonly string[]): string | null {
  if (names.length === 0) return null;
  if (names.length === 1) return `${names[0]} печатает…`;
  if (names.length === 2) return `${names[0]} и ${names[1]} печатают…`;
  return `${names[0]} и ещё ${names.length - 1} печатают…`;
}

/**
 * What the box holds after a send failed: the unsent text alone when the box is empty, else both
 * (the unsent text first, as it was written first), so nothing typed is lost.
 */
export function restoreDraft(current: string, failed: string): string {
  if (current.trim() === '') return failed;
  return `${failed}\n${current}`;
}

/** A moment of the video as "m:ss" or "h:mm:ss", whole seconds rounded. */
export function momentLabel(seconds: number): string {
  const total = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

export interface ReplyPreview {
  author: string;
  text: string;
}

/** The quote of a replied message: who wrote it and a line of what it says. */
export function replyPreview(
  target: RoomMessage,
  view: ChatView,
  me: string | null,
  mask: (text: string) => string,
): ReplyPreview {
  const author =
    me !== null && target.user_id === me
      ? 'Вы'
      : (typeof target.display_name === 'string' && target.display_name.trim()) || 'Участник';
  const row = view.chat.find((r) => r.message.id === target.id);
  if (row?.kind === 'poll') return { author, text: 'Голосование' };
  const text = row?.kind === 'message' ? row.payload.text : '';
  return { author, text: text.trim() ? mask(text) : 'Сообщение' };
}

export interface PollTally {
  voters: number;
  counts: number[];
  /** Each option's share of the votes, 0..1. */
  shares: number[];
  mine: number | null;
  /** The first option with the most votes, once closed with votes; else null. */
  winner: number | null;
}

export function tallyPoll(poll: Poll, me: string | null): PollTally {
  const counts = poll.options.map(() => 0);
  for (const i of poll.votes.values()) counts[i] += 1;
  const voters = poll.votes.size;
  const most = Math.max(0, ...counts);
  return {
    voters,
    counts,
    shares: counts.map((c) => (voters ? c / voters : 0)),
    mine: me !== null ? (poll.votes.get(me) ?? null) : null,
    winner: poll.closed && voters > 0 ? counts.indexOf(most) : null,
  };
}

/** Up to 8 distinct titles from the playlist that are not playing and not yet among the options. */
export function playlistSuggestions(queue: readonly QueueItem[], options: readonly string[]): string[] {
  const taken = new Set(options.map((o) => o.trim().toLowerCase()).filter(Boolean));
  const out: string[] = [];
  for (const item of queue) {
    const title = item.media.title.trim().slice(0, OPTION_MAX);
    const key = title.toLowerCase();
    if (item.is_current || !title || taken.has(key)) continue;
    taken.add(key);
    out.push(title);
    if (out.length === SUGGESTIONS_MAX) break;
  }
  return out;
}

/** The options after a suggestion is picked: into the first empty one, else a new one while room. */
export function addSuggestion(options: readonly string[], title: string): string[] {
  const empty = options.findIndex((o) => o.trim() === '');
  if (empty >= 0) return options.map((o, i) => (i === empty ? title : o));
  return options.length < OPTIONS_MAX ? [...options, title] : [...options];
}

/** The poll as it is launched, or null while it cannot be. */
export function pollToLaunch(
  question: string,
  options: readonly string[],
): { q: string; o: string[] } | null {
  const q = question.trim();
  const o = options.map((x) => x.trim()).filter(Boolean);
  return q && o.length >= 2 ? { q, o } : null;
}
