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

/** A structured payload: an object of a known kind, small. */
export function checkWirePayload(wire: unknown): string | null {
  if (wire === null || wire === undefined) return null;
  if (!isObj(wire) || !(WIRE_KINDS as readonly unknown[]).includes(wire.kind)) {
    return 'Неизвестный вид вложения сообщения.';
  }
  if (Buffer.byteLength(JSON.stringify(wire)) > WIRE_PAYLOAD_MAX_BYTES) {
    return 'Вложение сообщения слишком большое.';
  }
  return null;
}
