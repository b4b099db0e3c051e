// The voice room's entry ticket as the service sends it: both its address and its token, or nothing.
import { isObj, textOf } from '../types';

export interface VoiceToken {
  url: string;
  token: string;
}

export function parseVoiceToken(v: unknown): VoiceToken | null {
  if (!isObj(v)) return null;
  const url = textOf(v.url);
  const token = textOf(v.token);
  return url && token ? { url, token } : null;
}
