import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import { roomHarness, state } from '../testing/room-harness';
import type { PlaybackOp } from '../api';
import type { RoomState } from '../room-store';
import type { PlaybackState } from './records';
import { acceptsState } from './playback-slice';

const h = roomHarness();

describe('state frames', () => {
  it.each([
    ['nothing held', null, state(1), true],
    ['newer seq', state(9), state(10), true],
    ['equal seq', state(9), state(9, 0, { is_playing: true }), true],
    ['older seq', state(9), state(7), false],
    ['older seq of a newer video', state(9, 1), state(7, 2), true],
    ['older seq, older video', state(9, 2), state(7, 1), false],
  ])('%s', (_n, held, next, accepted) => {
    expect(acceptsState(held, next)).toBe(accepted);
  });

  it('takes a state of a newer video and fetches its film again, drops a stale one', async () => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: { snapshot: state(9) } });
    const filmCalls = h.api.currentFilm.mock.calls.length;
    h.sock().receive({ type: 'STATE_BROADCAST', payload: state(7) });
    expect(h.store.getState().playback?.seq).toBe(9);
    expect(h.api.currentFilm.mock.calls.length).toBe(filmCalls);
    h.sock().receive({ type: 'STATE_BROADCAST', payload: { snapshot: state(7, 1) } });
    expect(h.store.getState().playback).toMatchObject({ seq: 7, media_epoch: 1 });
    await h.flush();
    expect(h.api.currentFilm.mock.calls.length).toBe(filmCalls + 1);
    // Unreadable states are never taken.
    h.sock().receive({ type: 'STATE_BROADCAST', payload: { seq: 'x' } });
    expect(h.store.getState().playback?.seq).toBe(7);
  });
});

describe('playback changes', () => {
  it.each<[string, (s: RoomState) => Promise<string | null>, { op: PlaybackOp; is_playing: boolean }]>([
    ['a play', (s) => s.play(12), { op: 'play', is_playing: true }],
    ['a pause', (s) => s.pause(12), { op: 'pause', is_playing: false }],
    ['a seek while playing', (s) => s.seek(12, true), { op: 'seek', is_playing: true }],
    ['a seek while paused', (s) => s.seek(12, false), { op: 'seek', is_playing: false }],
  ])('%s sends its op with the play state it means', async (_n, run, sent) => {
    await h.enter();
    expect(await run(h.store.getState())).toBeNull();
    expect(h.api.updatePlayback.mock.lastCall?.[1]).toMatchObject({ ...sent, position_seconds: 12 });
  });

  it.each([
    ['409 then success: retried on a fresh base', [new ApiError(409, null)], null, 2],
    [
      '409 twice: the service text',
      [
        new ApiError(409, 'Состояние комнаты уже изменилось.'),
        new ApiError(409, 'Состояние комнаты уже изменилось.'),
      ],
      'Состояние комнаты уже изменилось.',
      2,
    ],
    ['403: the right is missing', [new ApiError(403, 'x')], 'Ведущий не выдал вам это право.', 1],
  ])('%s', async (_n, failures, result, calls) => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: { snapshot: state(4) } });
    h.api.playback.mockResolvedValue(state(6, 1));
    for (const f of failures) h.api.updatePlayback.mockRejectedValueOnce(f);
    h.api.updatePlayback.mockResolvedValueOnce(state(7, 1, { anchor_position_ms: 30_000 }));
    expect(await h.store.getState().seek(30, false)).toBe(result);
    expect(h.api.updatePlayback).toHaveBeenCalledTimes(calls);
    expect(h.api.updatePlayback.mock.calls[0][1]).toMatchObject({
      base_seq: 4,
      media_epoch: 0,
      position_seconds: 30,
    });
    if (calls === 2)
      expect(h.api.updatePlayback.mock.calls[1][1]).toMatchObject({ base_seq: 6, media_epoch: 1 });
    if (result === null) expect(h.store.getState().playback?.seq).toBe(7);
  });

  it('takes a conflict as done when asked to yield, and still reports other failures', async () => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: { snapshot: state(4) } });
    h.api.updatePlayback.mockRejectedValueOnce(new ApiError(409, 'x'));
    expect(await h.store.getState().play(3, 'yield')).toBeNull();
    expect(h.api.updatePlayback).toHaveBeenCalledTimes(1);
    h.api.updatePlayback.mockRejectedValueOnce(new ApiError(403, 'x'));
    expect(await h.store.getState().play(3, 'yield')).toBe('Ведущий не выдал вам это право.');
  });

  it('seeks keeping the play state, and tells a failed seek in the error line', async () => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: state(2, 0, { is_playing: true }) });
    h.api.updatePlayback.mockRejectedValueOnce(new ApiError(500, 'Сервис занят.'));
    await h.store.getState().seekTo(-3);
    expect(h.api.updatePlayback.mock.calls[0][1]).toMatchObject({
      op: 'seek',
      is_playing: true,
      position_seconds: 0,
    });
    expect(h.store.getState().error).toBe('Не удалось перемотать. Сервис занят.');
  });
});

describe('answers that come late', () => {
  it('keeps a broadcast that overtook the answer to its own change', async () => {
    await h.enter();
    h.sock().receive({ type: 'STATE_SNAPSHOT', payload: state(4) });
    let answer!: (s: PlaybackState) => void;
    h.api.updatePlayback.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const pending = h.store.getState().play(5);
    await h.flush();
    h.sock().receive({ type: 'STATE_BROADCAST', payload: { snapshot: state(6, 0, { is_playing: false }) } });
    answer(state(5, 0, { is_playing: true }));
    expect(await pending).toBeNull();
    expect(h.store.getState().playback).toMatchObject({ seq: 6, is_playing: false });
  });

  it('tells a failed seek only in the room it was made in', async () => {
    await h.enter();
    let fail!: (e: unknown) => void;
    h.api.updatePlayback.mockImplementationOnce(() => new Promise((_r, reject) => (fail = reject)));
    const seeking = h.store.getState().seekTo(30);
    await h.flush();
    await h.store.getState().join('ROOM2');
    fail(new ApiError(500, 'Сервис занят.'));
    await seeking;
    expect(h.store.getState()).toMatchObject({ room: { room_code: 'ROOM2' }, error: null });
  });
});
