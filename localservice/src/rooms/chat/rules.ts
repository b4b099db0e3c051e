// Pure decisions about room chat: what a posted message does, and who may do it. Polls, notes and the
// shared countdown travel as ordinary messages, so the rules that guard them are read from the message.

export const MESSAGE_MAX = 2000;
export const WIRE_PAYLOAD_MAX_BYTES = 4096;

/** Marks a message whose text carries a structured payload. */
export const MARKER = '\u2063';

export const WIRE_KINDS = [
  'moment',
  'poll',
  'timed_reaction',
  'countdown',
  'message_reaction',
  'pointer',
] as const;

export const ONLY_HOST_POLLS = 'Голосование может запустить только ведущий.';
export const ONLY_HOST_COUNTDOWN = 'Сеанс назначает только ведущий.';
export const ONLY_CREATOR_CLOSES = 'Завершить голосование может только тот, кто его запустил.';
export const ONLY_AUTHOR_DELETES = 'Удалить заметку может её автор или ведущий.';

/** One guarded thing a message does. */
export type ChatAct =
  | { kind: 'poll_create' }
  | { kind: 'poll_close'; pollId: string }
  | { kind: 'countdown' }
  | { kind: 'note_delete'; noteId: string };

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);

function json(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function pollAct(event: unknown): ChatAct | null {
  if (!isObj(event)) return null;
  if (event.a === 'c') return { kind: 'poll_create' };
  if (event.a === 'x' && typeof event.id === 'string') return { kind: 'poll_close', pollId: event.id };
  return null;
}

/**
 * The guarded acts of a message, read from its text form and from its structured form alike: a
 * client reads whichever of the two it can, so either one alone must not slip past a rule.
 */
export function chatActs(text: string, wire: unknown): ChatAct[] {
  const acts: ChatAct[] = [];
  const add = (act: ChatAct | null) => act && acts.push(act);
  if (isObj(wire)) {
    if (wire.kind === 'poll') add(pollAct(wire.event));
    if (wire.kind === 'countdown') add({ kind: 'countdown' });
  }
  if (text.startsWith(MARKER)) {
    const rest = text.slice(MARKER.length);
    if (rest.startsWith('p:')) add(pollAct(json(rest.slice(2))));
    else if (rest.startsWith('cd:')) add({ kind: 'countdown' });
    else if (rest.startsWith('nt:')) {
      const note = json(rest.slice(3));
      if (isObj(note) && note.a === 'd' && typeof note.id === 'string') {
        add({ kind: 'note_delete', noteId: note.id });
      }
    }
  }
  return acts;
}

/**
 * Whether the caller may do the act; `authorId` is who posted the poll or note it names (null when
 * no such message exists: then the act changes nothing anyone sees, and it passes).
 */
export function chatRefusal(
  act: ChatAct,
  caller: { userId: string; owner: boolean },
  authorId: string | null,
): string | null {
  switch (act.kind) {
    case 'poll_create':
      return caller.owner ? null : ONLY_HOST_POLLS;
    case 'countdown':
      return caller.owner ? null : ONLY_HOST_COUNTDOWN;
    case 'poll_close':
      return authorId === null || authorId === caller.userId ? null : ONLY_CREATOR_CLOSES;
    case 'note_delete':
      return authorId === null || authorId === caller.userId || caller.owner ? null : ONLY_AUTHOR_DELETES;
  }
}

export type TextCheck = { ok: true; text: string } | { ok: false; reason: string };

/** A message's text: not blank, at most 2000 characters (code points), kept as typed. */
export function checkMessageText(text: string): TextCheck {
  if (!text.trim()) return { ok: false, reason: 'Сообщение пустое.' };
  if ([...text].length > MESSAGE_MAX) return { ok: false, reason: 'Сообщение — до 2000 символов.' };
  return { ok: true, text };
}

// What the room's clients write, kind by kind. A message that claims a kind but does not hold its
// fields is refused: every client would show it differently, or not at all.

export const QUESTION_MAX = 140;
export const OPTION_MAX = 80;
export const OPTIONS_MAX = 6;
export const NOTE_MAX = 500;
export const EMOJI_MAX = 16;
export const ID_MAX = 64;
/** Past this, seconds name no moment of any video. */
export const SECONDS_MAX = 10_000_000;
/** A shared start is at most a week away, either way. */
export const COUNTDOWN_WINDOW_MS = 7 * 24 * 3600 * 1000;

const MALFORMED = 'Сообщение устроено неправильно.';
const BAD_COUNTDOWN = 'Сеанс можно назначить не дальше чем на неделю.';

const str = (v: unknown, max: number): v is string =>
  typeof v === 'string' && v.trim() !== '' && [...v].length <= max;
const seconds = (v: unknown) => typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= SECONDS_MAX;
const unit = (v: unknown) => typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1;

function pollEventOk(e: unknown): boolean {
  if (!isObj(e)) return false;
  switch (e.a) {
    case 'c':
      return (
        str(e.q, QUESTION_MAX) &&
        Array.isArray(e.o) &&
        e.o.length >= 2 &&
        e.o.length <= OPTIONS_MAX &&
        e.o.every((o) => str(o, OPTION_MAX))
      );
    case 'v':
      return (
        str(e.id, ID_MAX) &&
        Number.isSafeInteger(e.i) &&
        (e.i as number) >= 0 &&
        (e.i as number) < OPTIONS_MAX
      );
    case 'x':
      return str(e.id, ID_MAX);
    default:
      return false;
  }
}

function noteEventOk(e: unknown): boolean {
  if (!isObj(e)) return false;
  if (e.a === 'd') return str(e.id, ID_MAX);
  return e.a === 'c' && str(e.t, NOTE_MAX) && (e.s === undefined || seconds(e.s));
}

/** A countdown target: 0 (cancel) or a whole epoch time within a week of now; else why not. */
function countdownProblem(target: unknown, now: number): string | null {
  if (typeof target !== 'number' || !Number.isSafeInteger(target)) return MALFORMED;
  return target === 0 || Math.abs(target - now) <= COUNTDOWN_WINDOW_MS ? null : BAD_COUNTDOWN;
}

/** Containers inside containers a payload may hold: a poll's options sit three deep. */
export const WIRE_PAYLOAD_MAX_DEPTH = 4;
const TOO_DEEP = 'Вложение сообщения устроено слишком глубоко.';
const TOO_BIG = 'Вложение сообщения слишком большое.';

/**
 * How deep and how big (as JSON, in bytes) a value is, without recursion: whatever a client nests,
 * the walk stops as soon as it passes either bound.
 */
function measure(root: unknown, maxDepth: number, maxBytes: number): 'deep' | 'big' | null {
  const stack: [unknown, number][] = [[root, 1]];
  let bytes = 0;
  while (stack.length) {
    const [v, depth] = stack.pop()!;
    if (v !== null && typeof v === 'object') {
      if (depth > maxDepth) return 'deep';
      const entries = Array.isArray(v) ? v.map((x) => ['', x] as const) : Object.entries(v);
      bytes += 2 + Math.max(0, entries.length - 1);
      for (const [k, x] of entries) {
        if (!Array.isArray(v)) bytes += Buffer.byteLength(JSON.stringify(k)) + 1;
        stack.push([x, depth + 1]);
      }
    } else {
      bytes += Buffer.byteLength(JSON.stringify(v) ?? 'null');
    }
    if (bytes > maxBytes) return 'big';
  }
  return null;
}

const pollEventFields = (e: Obj): Obj =>
  e.a === 'c'
    ? { a: e.a, q: e.q, o: e.o }
    : e.a === 'v'
      ? { a: e.a, id: e.id, i: e.i }
      : { a: e.a, id: e.id };

export type WireCheck = { ok: true; wire: Obj | null } | { ok: false; reason: string };

/**
 * A structured payload: an object of a known kind with its fields as clients write them, small and
 * shallow. What passes keeps only the fields its kind defines, so nothing else is stored or relayed.
 */
export function readWirePayload(wire: unknown, now: number): WireCheck {
  const refuse = (reason: string): WireCheck => ({ ok: false, reason });
  if (wire === null || wire === undefined) return { ok: true, wire: null };
  if (!isObj(wire) || !(WIRE_KINDS as readonly unknown[]).includes(wire.kind)) {
    return refuse('Неизвестный вид вложения сообщения.');
  }
  const size = measure(wire, WIRE_PAYLOAD_MAX_DEPTH, WIRE_PAYLOAD_MAX_BYTES);
  if (size) return refuse(size === 'deep' ? TOO_DEEP : TOO_BIG);
  const keep = (fields: Obj): WireCheck => ({ ok: true, wire: { kind: wire.kind, ...fields } });
  switch (wire.kind) {
    case 'moment':
      return seconds(wire.seconds) && typeof wire.text === 'string' && [...wire.text].length <= MESSAGE_MAX
        ? keep({ seconds: wire.seconds, text: wire.text })
        : refuse(MALFORMED);
    case 'poll':
      return pollEventOk(wire.event)
        ? keep({ event: pollEventFields(wire.event as Obj) })
        : refuse(MALFORMED);
    case 'timed_reaction':
      return seconds(wire.seconds) && str(wire.emoji, EMOJI_MAX)
        ? keep({ seconds: wire.seconds, emoji: wire.emoji })
        : refuse(MALFORMED);
    case 'countdown': {
      const problem = countdownProblem(wire.target_epoch_ms, now);
      return problem ? refuse(problem) : keep({ target_epoch_ms: wire.target_epoch_ms });
    }
    case 'message_reaction':
      return str(wire.message_id, ID_MAX) && str(wire.emoji, EMOJI_MAX)
        ? keep({ message_id: wire.message_id, emoji: wire.emoji })
        : refuse(MALFORMED);
    case 'pointer':
      return unit(wire.x) && unit(wire.y) ? keep({ x: wire.x, y: wire.y }) : refuse(MALFORMED);
  }
  return refuse(MALFORMED);
}

/** Why a structured payload is refused, or null. */
export function checkWirePayload(wire: unknown, now: number): string | null {
  const read = readWirePayload(wire, now);
  return read.ok ? null : read.reason;
}

/** The text form of a structured message, checked by its prefix; plain text passes as it is. */
export function checkStructuredText(text: string, now: number): string | null {
  if (!text.startsWith(MARKER)) return null;
  const rest = text.slice(MARKER.length);
  const pieces = (prefix: string) => rest.slice(prefix.length).split(MARKER);
  const num = (p: string | undefined) => (p === undefined || p.trim() === '' ? NaN : Number(p));
  if (rest.startsWith('m:')) {
    const [s, ...body] = pieces('m:');
    return body.length && seconds(num(s)) ? null : MALFORMED;
  }
  if (rest.startsWith('p:')) return pollEventOk(json(rest.slice(2))) ? null : MALFORMED;
  if (rest.startsWith('r:')) {
    const [s, emoji, ...more] = pieces('r:');
    return seconds(num(s)) && str(emoji, EMOJI_MAX) && !more.length ? null : MALFORMED;
  }
  if (rest.startsWith('mr:')) {
    const [id, emoji, ...more] = pieces('mr:');
    return str(id, ID_MAX) && str(emoji, EMOJI_MAX) && !more.length ? null : MALFORMED;
  }
  if (rest.startsWith('pt:')) {
    const [x, y, ...more] = pieces('pt:');
    return unit(num(x)) && unit(num(y)) && !more.length ? null : MALFORMED;
  }
  if (rest.startsWith('cd:')) {
    const t = rest.slice(3).trim();
    return /^\d{1,16}$/.test(t) ? countdownProblem(Number(t), now) : MALFORMED;
  }
  if (rest.startsWith('nt:')) return noteEventOk(json(rest.slice(3))) ? null : MALFORMED;
  return null;
}
