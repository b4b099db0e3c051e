import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, NetworkError } from '../../core/api';
import { localArea } from '../../kit/local-store';
import { createPendingWatched, pendingKey } from './pending-watched';

type Call = { film: string; watched: boolean; done: (e?: unknown) => void };

/** A service whose answers the test gives by hand, one call at a time. */
function handService() {
  const calls: Call[] = [];
  let inFlight = 0;
  let most = 0;
  const send = vi.fn(
    (film: string, watched: boolean) =>
      new Promise<void>((resolve, reject) => {
        inFlight += 1;
        most = Math.max(most, inFlight);
        calls.push({
          film,
          watched,
          done: (e) => {
            inFlight -= 1;
            if (e) reject(e);
            else resolve();
          },
        });
      }),
  );
  return { send, calls, most: () => most };
}

const stored = (user = 'u1') => {
  const raw = localStorage.getItem(pendingKey(user));
  return raw === null ? null : JSON.parse(raw);
};
const settle = () => new Promise((r) => setTimeout(r, 0));

describe('pending watched answers', () => {
  beforeEach(() => localStorage.clear());

  it('keeps an answer given offline and sends it exactly once when the service is back', async () => {
    const service = handService();
    const q = createPendingWatched({ storage: localArea, userId: () => 'u1', send: service.send });
    q.record('f1', false);
    await settle();
    expect(stored()).toEqual({ f1: false });
    service.calls[0].done(new ApiError(503));
    await settle();
    expect(stored()).toEqual({ f1: false });

    const back = q.flush();
    await settle();
    service.calls[1].done();
    await back;
    expect(stored()).toBeNull();
    expect(localStorage.getItem(pendingKey('u1'))).toBeNull();

    await q.flush();
    expect(service.send).toHaveBeenCalledTimes(2);
    expect(service.send.mock.calls.map((c) => c.join())).toEqual(['f1,false', 'f1,false']);
  });

  it('never sends two at a time, and a flush asked for meanwhile sends a newer answer after', async () => {
    const service = handService();
    const q = createPendingWatched({ storage: localArea, userId: () => 'u1', send: service.send });
    q.record('f1', true);
    q.record('f2', true);
    void q.flush();
    await settle();
    expect(service.calls).toHaveLength(1);
    // A newer answer for f1 while its old one is on the wire: the old one's success must not drop it.
    q.record('f1', false);
    service.calls[0].done();
    await settle();
    service.calls[1].done();
    await settle();
    expect(service.calls.map((c) => `${c.film}:${c.watched}`)).toEqual(['f1:true', 'f2:true', 'f1:false']);
    service.calls[2].done();
    await q.flush();
    expect(service.most()).toBe(1);
    expect(service.send).toHaveBeenCalledTimes(3);
    expect(stored()).toBeNull();
  });

  it.each([
    ['no network', new NetworkError('offline'), { f1: true, f2: false }],
    ['401', new ApiError(401), { f1: true, f2: false }],
    ['408', new ApiError(408), { f1: true, f2: false }],
    ['429', new ApiError(429), { f1: true, f2: false }],
    ['500', new ApiError(500), { f1: true, f2: false }],
    ['503', new ApiError(503), { f1: true, f2: false }],
    ['404 (for good)', new ApiError(404), null],
    ['400 (for good)', new ApiError(400), null],
    ['403 (for good)', new ApiError(403), null],
  ])('on %s for the first film', async (_name, error, left) => {
    localStorage.setItem(pendingKey('u1'), JSON.stringify({ f1: true, f2: false }));
    const send = vi.fn(async (film: string) => {
      if (film === 'f1') throw error;
    });
    await createPendingWatched({ storage: localArea, userId: () => 'u1', send }).flush();
    // A failure that may pass stops the flush; a refusal drops that film and goes on.
    expect(send).toHaveBeenCalledTimes(left ? 1 : 2);
    expect(stored()).toEqual(left);
  });

  it('keeps every user apart and ignores what it cannot read', async () => {
    localStorage.setItem(pendingKey('u2'), JSON.stringify({ f9: true }));
    localStorage.setItem(pendingKey('u1'), JSON.stringify({ f1: 'yes', f2: true, f3: null }));
    const send = vi.fn(async () => {});
    await createPendingWatched({ storage: localArea, userId: () => 'u1', send }).flush();
    expect(send.mock.calls).toEqual([['f2', true]]);
    expect(stored('u2')).toEqual({ f9: true });

    localStorage.setItem(pendingKey('u1'), '{not json');
    await createPendingWatched({ storage: localArea, userId: () => 'u1', send }).flush();
    expect(send).toHaveBeenCalledTimes(1);
  });

  it('without a signed-in user sends at once, keeps nothing and swallows a failure', async () => {
    const send = vi.fn(async () => {
      throw new ApiError(503);
    });
    const q = createPendingWatched({ storage: localArea, userId: () => null, send });
    q.record('f1', true);
    await settle();
    expect(send).toHaveBeenCalledWith('f1', true);
    expect(localStorage.length).toBe(0);
  });
});
