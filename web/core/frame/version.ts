import { useEffect, useState } from 'react';
import { platform } from '../platform';

/** The shell's version inside the shell, the built-in one in a browser; null when the shell won't say. */
export const shellVersion = (): Promise<string | null> => platform().version();

/** Version as the sidebar shows it: "v0.1.51" inside the shell, "веб-версия" in a browser. */
export function useSidebarVersion(): string {
  const web = platform().build === 'web';
  const [text, setText] = useState(() => (web ? 'веб-версия' : ''));
  useEffect(() => {
    if (web) return;
    let alive = true;
    void shellVersion().then((v) => alive && setText(v ? `v${v}` : ''));
    return () => {
      alive = false;
    };
  }, [web]);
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
