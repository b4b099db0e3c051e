// The only door to the desktop shell. Features reach it through the platform (`core/platform`), which
// is chosen once at start; only the platform and this file ask whether the shell is there.
import {
  DROP,
  answerReaders,
  eventReader,
  type AnswerOf,
  type ArgsOf,
  type ShellCommand,
  type ShellEvent,
  type ShellEvents,
} from './shell-wires';

export type Unlisten = () => void;

/** The object the shell's injected bridge script defines on every page of the app origin. */
export interface ZeyoBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  emit(event: string, payload?: unknown, target?: string): Promise<void>;
  readonly serviceOrigin: string;
  readonly windowLabel: string;
  /** The operating system the shell runs on ("linux"); absent from shells that do not say. */
  readonly system?: string;
}

declare global {
  interface Window {
    __ZEYO_BRIDGE__?: ZeyoBridge;
  }
}

export function bridge(): ZeyoBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ZEYO_BRIDGE__;
}

export function isDesktop(): boolean {
  return bridge() !== undefined;
}

/** A refused command; the message is the shell's own text. */
export class ShellError extends Error {
  readonly command: string;
  constructor(command: string, message: string) {
    super(message);
    this.name = 'ShellError';
    this.command = command;
  }
}

/**
 * Sends a shell command and reads its answer. Rejects with a `ShellError` carrying the shell's text, or
 * a `MalformedAnswer` when the answer cannot be used.
 */
export async function invoke<C extends ShellCommand>(
  command: C,
  ...args: ArgsOf<C> extends void ? [] : [ArgsOf<C>]
): Promise<AnswerOf<C>> {
  const b = bridge();
  if (!b) throw new ShellError(command, 'Нет связи с приложением');
  let raw: unknown;
  try {
    raw = await b.invoke(command, (args[0] ?? {}) as Record<string, unknown>);
  } catch (e) {
    throw new ShellError(command, e instanceof Error ? e.message : String(e));
  }
  return answerReaders[command](raw);
}

/** Subscribes to a shell event; malformed payloads are dropped. Outside the shell nothing ever arrives. */
export function listen<E extends ShellEvent>(event: E, handler: (payload: ShellEvents[E]) => void): Unlisten {
  const b = bridge();
  if (!b) return () => {};
  const read = eventReader(event);
  return b.listen(event, (raw) => {
    const payload = read(raw);
    if (payload === DROP) console.warn('shell event dropped', event);
    else handler(payload);
  });
}

/** Opens an address outside the application: the system's browser in the shell, a new tab otherwise. */
/** The address as a web address, or null: links can come from other people, so nothing but http(s) leaves. */
export function webAddress(url: string): string | null {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' || parsed.protocol === 'http:' ? parsed.href : null;
  } catch {
    return null;
  }
}

function openOutside(url: string): void {
  if (isDesktop()) {
    invoke('opener_open_url', { url }).catch((e) => console.warn('open external', e));
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}

/** Opens a web address in the system's browser; anything else is refused (false). */
export function openExternal(url: string): boolean {
  const address = webAddress(url);
  if (!address) {
    console.warn('open external: not a web address');
    return false;
  }
  openOutside(address);
  return true;
}

const MAIL_ADDRESS = /^[^\s@<>()[\]\\,;:"]+@[^\s@<>()[\]\\,;:"]+\.[^\s@<>()[\]\\,;:"]+$/;

/** Starts a letter to one plain address (ours, from the settings); a header or a second address is refused. */
export function writeLetter(address: string): boolean {
  if (!MAIL_ADDRESS.test(address)) {
    console.warn('write letter: not a mail address');
    return false;
  }
  openOutside(`mailto:${address}`);
  return true;
}
