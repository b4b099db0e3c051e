import { choosePlatform } from '../platform';
import { createBrowserPlatform } from '../platform/browser';
import { createDesktopPlatform } from '../platform/desktop';
import type { ZeyoBridge } from '../shell';

export type Answer = (args: Record<string, unknown>) => unknown;

/**
 * The shell as a page sees it, for screen and store tests: commands are answered from `answers`
 * (a missing one is refused as the shell refuses an unknown command), events are fired by the test.
 * Installing it also puts the desktop platform in place, as the page's start would.
 */
export function fakeShell(windowLabel = 'main') {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const handlers = new Map<string, Set<(payload: unknown) => void>>();
  const bridge: ZeyoBridge = {
    invoke: async (command, args = {}) => {
      calls.push([command, args]);
      const answer = shell.answers[command];
      if (!answer) throw new Error(`Command ${command} not found`);
      return answer(args);
    },
    listen: (event, handler) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => void handlers.get(event)?.delete(handler);
    },
    emit: async () => {},
    serviceOrigin: 'http://127.0.0.1:8787',
    windowLabel,
  };
  const shell = {
    calls,
    answers: {} as Record<string, Answer>,
    commands: () => calls.map(([command]) => command),
    fire(event: string, payload: unknown) {
      for (const h of [...(handlers.get(event) ?? [])]) h(payload);
    },
    /**
     * Puts the bridge on the page with no calls or answers left from an earlier test; listeners go too
     * unless the code under test subscribes only once per page.
     */
    install({ keepListeners = false } = {}) {
      calls.length = 0;
      if (!keepListeners) handlers.clear();
      shell.answers = {};
      window.__ZEYO_BRIDGE__ = bridge;
      choosePlatform(createDesktopPlatform());
    },
    /** Back to a plain browser page. */
    uninstall() {
      delete window.__ZEYO_BRIDGE__;
      choosePlatform(createBrowserPlatform());
    },
  };
  return shell;
}
