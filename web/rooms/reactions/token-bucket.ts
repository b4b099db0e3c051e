// Rate limits by key: each key holds up to `capacity` tokens and gets one back every `refillMs`.

export interface TokenBucket {
  /** Takes a token of `key` at `now`; true when there was one. */
  allow(key: string, now: number): boolean;
}

export function createTokenBucket(capacity: number, refillMs: number): TokenBucket {
  const buckets = new Map<string, { tokens: number; last: number }>();
  return {
    allow(key, now) {
      const b = buckets.get(key) ?? { tokens: capacity, last: now };
      buckets.set(key, b);
      b.tokens = Math.min(capacity, b.tokens + Math.max(0, now - b.last) / refillMs);
      b.last = now;
      if (b.tokens < 1) return false;
      b.tokens -= 1;
      return true;
    },
  };
}
