// How the room's shared things travel inside ordinary chat messages: a text form that every client
// can read (behind an invisible marker) and the same content as a structured payload beside it.

/** U+2063, the invisible separator: a text that starts with it carries a structured payload. */
export const MARK = '\u2063';

export type PollEvent =
  { a: 'c'; q: string; o: string[] } | { a: 'v'; id: string; i: number } | { a: 'x'; id: string };

export type NoteEvent = { a: 'c'; t: string; s?: number } | { a: 'd'; id: string };

/** What a message carries, read back from its text and payload. */
export type ChatPayload =
  | { kind: 'plain'; text: string }
  | { kind: 'moment'; seconds: number; text: string }
  | { kind: 'poll'; event: PollEvent | null }
  | { kind: 'timed_reaction'; seconds: number; emoji: string }
  | { kind: 'message_reaction'; messageId: string; emoji: string }
  | { kind: 'pointer'; x: number; y: number }
  | { kind: 'countdown'; targetEpochMs: number }
  | { kind: 'note' };

/** A message to post: its text and, for every kind but notes, its structured payload. */
export interface Encoded {
  text: string;
  wire_payload?: Record<string, unknown>;
}

const seconds = (s: number) => Math.max(0, s);
/** Seconds in the text form: never negative, exactly one decimal. */
const secondsText = (s: number) => seconds(s).toFixed(1);

export const encodeMoment = (s: number, text: string) => `${MARK}m:${secondsText(s)}${MARK}${text}`;
export const dtoForMoment = (s: number, text: string) => ({ kind: 'moment', seconds: seconds(s), text });

export const encodePoll = (event: PollEvent) => `${MARK}p:${JSON.stringify(event)}`;
export const dtoForPoll = (event: PollEvent) => ({ kind: 'poll', event });

export const encodeTimedReaction = (s: number, emoji: string) => `${MARK}r:${secondsText(s)}${MARK}${emoji}`;
export const dtoForTimedReaction = (s: number, emoji: string) => ({
  kind: 'timed_reaction',
  seconds: seconds(s),
  emoji,
});

export const encodeCountdown = (ms: number) => `${MARK}cd:${Math.round(ms)}`;
export const dtoForCountdown = (ms: number) => ({ kind: 'countdown', target_epoch_ms: Math.round(ms) });

export const encodeMessageReaction = (messageId: string, emoji: string) =>
  `${MARK}mr:${messageId}${MARK}${emoji}`;
export const dtoForMessageReaction = (messageId: string, emoji: string) => ({
  kind: 'message_reaction',
  message_id: messageId,
  emoji,
});

/** Notes travel as text only; a note's seconds are kept to one decimal. */
export function encodeNote(event: NoteEvent): string {
  const e = event.a === 'c' && event.s !== undefined ? { ...event, s: Math.round(event.s * 10) / 10 } : event;
  return `${MARK}nt:${JSON.stringify(e)}`;
}

/** The text and payload of each kind, ready to post. */
export const encoded = {
  moment: (s: number, text: string): Encoded => ({
    text: encodeMoment(s, text),
    wire_payload: dtoForMoment(s, text),
  }),
  poll: (event: PollEvent): Encoded => ({ text: encodePoll(event), wire_payload: dtoForPoll(event) }),
  timedReaction: (s: number, emoji: string): Encoded => ({
    text: encodeTimedReaction(s, emoji),
    wire_payload: dtoForTimedReaction(s, emoji),
  }),
  countdown: (ms: number): Encoded => ({ text: encodeCountdown(ms), wire_payload: dtoForCountdown(ms) }),
  messageReaction: (messageId: string, emoji: string): Encoded => ({
    text: encodeMessageReaction(messageId, emoji),
    wire_payload: dtoForMessageReaction(messageId, emoji),
  }),
  note: (event: NoteEvent): Encoded => ({ text: encodeNote(event) }),
};

// ---- Reading back. Everything below takes what any client could have sent and never throws.

/** Past this a moment is no point of any video; such seconds are held here. */
export const MAX_SECONDS = 10_000_000;
/** The widest time a Date can hold. */
const MAX_EPOCH_MS = 8.64e15;
/** Bounds on what is kept of other clients' strings: the composer's own limits, or generous ones. */
export const LIMITS = { text: 16000, question: 140, option: 80, note: 500, emoji: 16, id: 256 } as const;

/** The first `max` code points of `s` (never splits a surrogate pair). */
export function clip(s: string, max: number): string {
  if (s.length <= max) return s;
  return Array.from(s.slice(0, max * 2))
    .slice(0, max)
    .join('');
}

const own = (o: object, key: string): unknown =>
  Object.prototype.hasOwnProperty.call(o, key) ? (o as Record<string, unknown>)[key] : undefined;

const isRecord = (v: unknown): v is object => typeof v === 'object' && v !== null && !Array.isArray(v);

const finite = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

const secondsOf = (n: number) => Math.min(MAX_SECONDS, Math.max(0, n));
const unit = (n: number) => Math.min(1, Math.max(0, n));

/** A non-empty string up to `max` code points, else null. */
function someText(v: unknown, max: number): string | null {
  return typeof v === 'string' && v !== '' ? clip(v, max) : null;
}

/** An id: a non-empty string of sane length (longer ones name nothing we could hold). */
function someId(v: unknown): string | null {
  return typeof v === 'string' && v !== '' && v.length <= LIMITS.id ? v : null;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** A piece of the text form as a number: blank is not one; `empty` says what '' reads as. */
function numberPiece(piece: string | undefined, empty: number | null = null): number | null {
  if (piece === undefined) return null;
  if (piece === '') return empty;
  if (piece.trim() === '') return null;
  const n = Number(piece);
  return Number.isFinite(n) ? n : null;
}

/** A poll event as a sender may have written it, checked field by field. */
export function readPollEvent(v: unknown): PollEvent | null {
  if (!isRecord(v)) return null;
  const a = own(v, 'a');
  if (a === 'c') {
    const q = someText(own(v, 'q'), LIMITS.question);
    const o = own(v, 'o');
    if (q === null || !Array.isArray(o) || !o.every((x) => typeof x === 'string')) return null;
    return { a: 'c', q, o: (o as string[]).map((x) => clip(x, LIMITS.option)) };
  }
  const id = someId(own(v, 'id'));
  if (id === null) return null;
  if (a === 'x') return { a: 'x', id };
  const i = own(v, 'i');
  if (a === 'v' && typeof i === 'number' && Number.isSafeInteger(i)) return { a: 'v', id, i };
  return null;
}

/** The structured payload when it is whole; null sends the reader to the text. */
function fromWire(w: unknown): ChatPayload | null {
  if (!isRecord(w)) return null;
  const kind = own(w, 'kind');
  switch (kind) {
    case 'moment': {
      const s = finite(own(w, 'seconds'));
      const text = own(w, 'text');
      return s === null || typeof text !== 'string'
        ? null
        : { kind, seconds: secondsOf(s), text: clip(text, LIMITS.text) };
    }
    case 'poll': {
      const event = readPollEvent(own(w, 'event'));
      return event && { kind, event };
    }
    case 'timed_reaction': {
      const s = finite(own(w, 'seconds'));
      const emoji = someText(own(w, 'emoji'), LIMITS.emoji);
      return s === null || emoji === null ? null : { kind, seconds: secondsOf(s), emoji };
    }
    case 'countdown': {
      const ms = finite(own(w, 'target_epoch_ms'));
      return ms === null || Math.abs(ms) > MAX_EPOCH_MS ? null : { kind, targetEpochMs: Math.round(ms) };
    }
    case 'message_reaction': {
      const messageId = someId(own(w, 'message_id'));
      const emoji = someText(own(w, 'emoji'), LIMITS.emoji);
      return messageId === null || emoji === null ? null : { kind, messageId, emoji };
    }
    case 'pointer': {
      const x = finite(own(w, 'x'));
      const y = finite(own(w, 'y'));
      return x === null || y === null ? null : { kind, x: unit(x), y: unit(y) };
    }
    default:
      return null;
  }
}

/** The text form after the marker, by the first rule that fits. */
function fromText(r: string): ChatPayload {
  const pieces = (prefix: string) => r.slice(prefix.length).split(MARK);
  if (r.startsWith('m:')) {
    const [first, ...rest] = pieces('m:');
    const s = rest.length ? numberPiece(first) : null;
    if (s !== null)
      return { kind: 'moment', seconds: secondsOf(s), text: clip(rest.join(MARK), LIMITS.text) };
  }
  if (r.startsWith('p:')) {
    const json = parseJson(r.slice(2));
    if (json !== undefined) return { kind: 'poll', event: readPollEvent(json) };
  }
  if (r.startsWith('r:')) {
    const [first, emoji] = pieces('r:');
    const s = numberPiece(first);
    if (s !== null && emoji)
      return { kind: 'timed_reaction', seconds: secondsOf(s), emoji: clip(emoji, LIMITS.emoji) };
  }
  if (r.startsWith('mr:')) {
    const [messageId, emoji] = pieces('mr:');
    if (messageId && emoji && messageId.length <= LIMITS.id) {
      return { kind: 'message_reaction', messageId, emoji: clip(emoji, LIMITS.emoji) };
    }
  }
  if (r.startsWith('pt:')) {
    const [xs, ys] = pieces('pt:');
    const x = numberPiece(xs, 0);
    const y = numberPiece(ys, 0);
    if (x !== null && y !== null) return { kind: 'pointer', x: unit(x), y: unit(y) };
  }
  if (r.startsWith('cd:')) {
    const t = r.slice(3).trim();
    const ms = t === '' ? 0 : /^[+-]?\d{1,16}$/.test(t) ? Number(t) : NaN;
    if (Math.abs(ms) <= MAX_EPOCH_MS) return { kind: 'countdown', targetEpochMs: ms };
  }
  if (r.startsWith('nt:')) return { kind: 'note' };
  return { kind: 'plain', text: clip(r, LIMITS.text) };
}

/** What a message carries: its structured payload when whole, else what its text says. */
export function parse(text: unknown, wirePayload?: unknown): ChatPayload {
  const wire = fromWire(wirePayload);
  if (wire) return wire;
  const t = typeof text === 'string' ? text : '';
  if (!t.startsWith(MARK)) return { kind: 'plain', text: clip(t, LIMITS.text) };
  return fromText(t.slice(MARK.length));
}

/** A note event from a message text; null for anything that is not one. */
export function decodeNote(text: unknown): NoteEvent | null {
  const head = `${MARK}nt:`;
  if (typeof text !== 'string' || !text.startsWith(head)) return null;
  const v = parseJson(text.slice(head.length));
  if (!isRecord(v)) return null;
  const a = own(v, 'a');
  if (a === 'd') {
    const id = own(v, 'id');
    return { a: 'd', id: typeof id === 'string' && id.length <= LIMITS.id ? id : '' };
  }
  if (a !== 'c') return null;
  const t = own(v, 't');
  const s = finite(own(v, 's'));
  const note: NoteEvent = { a: 'c', t: typeof t === 'string' ? clip(t, LIMITS.note) : '' };
  if (s !== null) note.s = secondsOf(s);
  return note;
}
