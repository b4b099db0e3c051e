// How the room's shared things travel inside ordinary chat messages: a text form that every client
// can read (behind an invisible marker) and the same content as a structured payload beside it.

/** U+2063, the invisible separator: a text that starts with it carries a structured payload. */
export const MARK = '\u2063';

export type PollEvent =
  { a: 'c'; q: string; o: string[] } | { a: 'v'; id: string; i: number } | { a: 'x'; id: string };

export type NoteEvent = { a: 'c'; t: string; s?: number } | { a: 'd'; id: string };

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
