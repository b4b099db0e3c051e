import { useEffect, useState } from 'react';

/** The time now, renewed every `tickMs`, so things that run out (moods, "5 минут назад") go by themselves. */
export function useNow(tickMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), tickMs);
    return () => clearInterval(timer);
  }, [tickMs]);
  return now;
}
