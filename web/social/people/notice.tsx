// A short line that says how something went and goes by itself; a click closes it at once.
import { useCallback, useEffect, useRef, useState } from 'react';

export const NOTICE_MS = 2600;

export function useNotice(ms = NOTICE_MS): [text: string | null, show: (text: string | null) => void] {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const show = useCallback(
    (next: string | null) => {
      clearTimeout(timer.current);
      setText(next);
      if (next) timer.current = setTimeout(() => setText(null), ms);
    },
    [ms],
  );
  useEffect(() => () => clearTimeout(timer.current), []);
  return [text, show];
}

export function Notice({ text, onClose }: { text: string | null; onClose: () => void }) {
  if (!text) return null;
  return (
    <button type="button" className="people-notice" role="status" onClick={onClose}>
      {text}
    </button>
  );
}
