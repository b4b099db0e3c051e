import { describe, expect, it, vi, type Mock } from 'vitest';
import { ApiError } from '../../core/api';
import type { RoomState } from '../room-store';
import { item, noFilm, roomHarness } from '../testing/room-harness';
import type { NewQueueItem } from './records';

const h = roomHarness();

describe('film', () => {
  it('asks for the film up to three times, 3 s apart, until one is matched', async () => {
    const film = { ...noFilm, film: { id: 'f1', title: 'Фильм', poster_url: null, release_year: 2001 } };
    h.api.currentFilm
      .mockResolvedValueOnce(noFilm)
      .mockRejectedValueOnce(new Error('down'))
      .mockResolvedValueOnce(film);
    await h.store.getState().join('ROOM1');
    expect(h.api.currentFilm).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.api.currentFilm).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.store.getState().film?.film?.id).toBe('f1');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.api.currentFilm).toHaveBeenCalledTimes(3);
  });
});

const video: NewQueueItem = {
  title: 'Клип',
  source_type: 'youtube_video',
  source_value: 'https://www.youtube.com/embed/abc?playsinline=1&rel=0',
  thumbnail_url: 'https://i.ytimg.com/vi/abc/hqdefault.jpg',
};

describe('playlist changes', () => {
  it.each([
    ['enqueue', (s: RoomState) => s.enqueue(video), 'enqueue', ['ROOM1', video], 'добавить видео'],
    [
      'removeFromQueue',
      (s: RoomState) => s.removeFromQueue('q2'),
      'queueRemove',
      ['ROOM1', 'q2'],
      'убрать видео',
    ],
    [
      'reorderQueue',
      (s: RoomState) => s.reorderQueue('q2', 0),
      'queueReorder',
      ['ROOM1', 'q2', 0],
      'поменять порядок',
    ],
  ] as const)(
    '%s: the answer becomes the playlist; refusals are told',
    async (_n, run, call, args, action) => {
      const api = h.api[call] as Mock;
      expect(await run(h.store.getState())).toBe('Комната закрыта.');
      await h.enter();
      api.mockResolvedValueOnce([item('b', 2), item('a', 1)]);
      expect(await run(h.store.getState())).toBeNull();
      expect(api).toHaveBeenCalledWith(...args);
      expect(h.store.getState().queue.map((q) => q.id)).toEqual(['a', 'b']);
      api.mockRejectedValueOnce(new ApiError(403, 'Нет права.'));
      expect(await run(h.store.getState())).toBe(
        'Менять плейлист может ведущий или тот, кому он дал право на смену видео.',
      );
      api.mockRejectedValueOnce(new ApiError(500, 'Сервис занят.'));
      expect(await run(h.store.getState())).toBe(`Не удалось ${action}. Сервис занят.`);
      expect(h.store.getState().queue.map((q) => q.id)).toEqual(['a', 'b']);
    },
  );
});
