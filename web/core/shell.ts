// The only door to the desktop shell. Every feature asks `isDesktop` first and works without it.

export type Unlisten = () => void;

/** The object the shell's injected bridge script defines on every page of the app origin. */
export interface ZeyoBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  emit(event: string, payload?: unknown, target?: string): Promise<void>;
  readonly serviceOrigin: string;
  readonly windowLabel: string;
}

declare global {
  interface Window {
    __ZEYO_BRIDGE__?: ZeyoBridge;
  }
}

function bridge(): ZeyoBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ZEYO_BRIDGE__;
}

export function isDesktop(): boolean {
  return bridge() !== undefined;
}

/** Sends a shell command. Rejects with the shell's error text (always an `Error` with that message). */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const b = bridge();
  if (!b) throw new Error('Нет связи с приложением');
  try {
    return (await b.invoke(command, args)) as T;
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e));
  }
}

/** Subscribes to a shell event; outside the shell nothing ever arrives. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Unlisten {
  const b = bridge();
  if (!b) return () => {};
  return b.listen(event, (p) => handler(p as T));
}

/** Opens an address outside the application: the system's browser in the shell, a new tab otherwise. */
export function openExternal(url: string): void {
  const b = bridge();
  if (b) {
    b.invoke('opener_open_url', { url }).catch((e) => console.warn('open external', e));
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
