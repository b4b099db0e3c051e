import { describe, expect, it, vi } from 'vitest';
import { noFilm, roomHarness } from '../testing/room-harness';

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
