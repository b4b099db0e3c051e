// An evening as the service sends it: its id and when it started, or nothing.
import { idOf, isObj, textOf } from '../types';

export interface Evening {
  id: string;
  started_at: string;
}

export function parseEvening(v: unknown): Evening | null {
  if (!isObj(v)) return null;
  const eid = idOf(v.id);
  const started = textOf(v.started_at);
  return eid && started ? { id: eid, started_at: started } : null;
}
