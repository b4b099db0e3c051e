import { describe, expect, it, vi } from 'vitest';
import { room } from '../testing/room-harness';
import type { Room } from '../types';
import { createDurationReport } from './duration-report';

const withMedia = (id: string): Room => ({
  ...room,
  current_media: {
    id,
    source_type: 'direct_url',
    source_value: 'https://v.example/a.mp4',
    title: null,
    thumbnail_url: null,
  },
});

describe('duration reports', () => {
  it.each([
    ['a film of 1 h 30 min, rounded', 5400.4, 5400],
    ['exactly one second', 1, 1],
    ['exactly 24 hours', 86_400, 86_400],
    ['under a second', 0.9, null],
    ['over 24 hours', 86_400.5, null],
    ['not finite', Number.POSITIVE_INFINITY, null],
    ['not a number', Number.NaN, null],
  ])('%s', (_n, seconds, sent) => {
    const api = { reportDuration: vi.fn(async () => {}) };
    createDurationReport(api)(withMedia('m1'), seconds);
    if (sent === null) expect(api.reportDuration).not.toHaveBeenCalled();
    else expect(api.reportDuration).toHaveBeenCalledWith('ROOM1', 'm1', sent);
  });

  it('reports a video once, again only after a failure, and nothing without a media id', async () => {
    const api = { reportDuration: vi.fn(async () => {}) };
    const report = createDurationReport(api);
    report({ ...room, current_media: null }, 100);
    expect(api.reportDuration).not.toHaveBeenCalled();
    api.reportDuration.mockRejectedValueOnce(new Error('down'));
    report(withMedia('m1'), 100);
    report(withMedia('m1'), 100); // the first is still on its way
    await new Promise((r) => setTimeout(r)); // the failure has come back
    report(withMedia('m1'), 100);
    report(withMedia('m1'), 100);
    report(withMedia('m2'), 100);
    expect(api.reportDuration.mock.calls.map((c) => (c as unknown[])[1])).toEqual(['m1', 'm1', 'm2']);
  });
});
