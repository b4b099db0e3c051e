import { useEffect, useState } from 'react';
import { appVersion } from '../config';
import { invoke, isDesktop } from '../shell';

let asked: Promise<string | null> | null = null;

/** The shell's version inside the shell, the built-in one in a browser; null when the shell won't say. */
export function shellVersion(): Promise<string | null> {
  if (!isDesktop()) return Promise.resolve(appVersion);
  asked ??= invoke<unknown>('app_version').then(
    (v) => (typeof v === 'string' && v ? v : null),
    (e) => {
      console.warn('app version', e);
      return null;
    },
  );
  return asked;
}

/** Version as the sidebar shows it: "v0.1.51" inside the shell, "веб-версия" in a browser. */
export function useSidebarVersion(): string {
  const [text, setText] = useState(() => (isDesktop() ? '' : 'веб-версия'));
  useEffect(() => {
    if (!isDesktop()) return;
    let alive = true;
    void shellVersion().then((v) => alive && setText(v ? `v${v}` : ''));
    return () => {
      alive = false;
    };
  }, []);
  return text;
}

export function useShellVersion(): string | null | undefined {
  const [v, setV] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let alive = true;
    void shellVersion().then((x) => alive && setV(x));
    return () => {
      alive = false;
    };
  }, []);
  return v;
}
