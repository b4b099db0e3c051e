import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import type { FilmPickerApi } from './api';
import { FilmPicker, SEARCH_DELAY_MS } from './film-picker';
import type { FilmRef, ProjectHit } from './types';
import { deferred } from '../../kit/testing/deferred';

const hit = (over: Partial<ProjectHit>): ProjectHit => ({
  tmdb_id: 1,
  film_id: null,
  title: 'Фильм',
  original_title: null,
  release_year: 2001,
  poster_url: null,
  poster_path: null,
  media_type: 'movie',
  kind: 'movie',
  vote_average: 7,
  ...over,
});

const ferry = hit({ tmdb_id: 11, title: 'Паром на рассвете', poster_path: '/ferry.jpg', film_id: '7' });
const lighthouse = hit({ tmdb_id: 12, title: 'Маяк', poster_url: '/lighthouse.jpg', release_year: 1999 });
const attic = hit({ tmdb_id: 11, title: 'Чердак', media_type: 'series', kind: 'series', release_year: 2020 });

function fakeApi(over: Partial<FilmPickerApi> = {}) {
  return {
    searchProjects: vi.fn(async () => [ferry, lighthouse, attic]),
    film: vi.fn(async (h: ProjectHit): Promise<FilmRef> => ({
      id: 'f-' + h.tmdb_id,
      title: h.title,
      release_year: h.release_year,
      poster_url: null,
    })),
    rate: vi.fn(),
    ...over,
  };
}

const field = () => screen.getByRole('textbox', { name: 'Поиск фильма' });
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const hitButton = (title: string) => screen.getByRole('button', { name: new RegExp(title) });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('searching', () => {
  it('sends one search, 300 ms after the last of three quick letters', async () => {
    const api = fakeApi();
    render(<FilmPicker onPick={vi.fn()} onClose={vi.fn()} api={api} />);
    expect(screen.getByText('Начни вводить название — покажем проекты из каталога TMDB.')).toBeTruthy();
    type('М');
    await wait(120);
    type('Ма');
    await wait(120);
    type('Мая');
    await wait(SEARCH_DELAY_MS - 1);
    expect(api.searchProjects).not.toHaveBeenCalled();
    await wait(1);
    expect(api.searchProjects).toHaveBeenCalledTimes(1);
    expect(api.searchProjects).toHaveBeenCalledWith('Мая');
    expect(hitButton('Маяк')).toBeTruthy();
    // The year, and for series the word after it.
    expect(hitButton('Маяк').textContent).toContain('1999');
    expect(hitButton('Чердак').textContent).toContain('2020 · сериал');
  });

  it('ignores an answer that comes after the answer to a newer query', async () => {
    const slow = deferred<ProjectHit[]>();
    const fast = deferred<ProjectHit[]>();
    const api = fakeApi({
      searchProjects: vi.fn().mockReturnValueOnce(slow.promise).mockReturnValueOnce(fast.promise),
    });
    render(<FilmPicker onPick={vi.fn()} onClose={vi.fn()} api={api} />);
    type('Па');
    await wait(SEARCH_DELAY_MS);
    type('Ма');
    await wait(SEARCH_DELAY_MS);
    await act(async () => fast.resolve([lighthouse]));
    await act(async () => slow.resolve([ferry]));
    expect(screen.queryByText('Паром на рассвете')).toBeNull();
    expect(hitButton('Маяк')).toBeTruthy();
    // Clearing the field drops what was found.
    type('  ');
    expect(screen.queryByText('Маяк')).toBeNull();
  });

  it.each([
    ['nothing found', async () => [], 'Ничего не нашлось. Попробуй другое название.'],
    [
      'a failure',
      async () => Promise.reject(new ApiError(503, null)),
      'Не удалось найти фильм. Проверь подключение.',
    ],
  ])('says so on %s', async (_case, searchProjects, sentence) => {
    render(<FilmPicker onPick={vi.fn()} onClose={vi.fn()} api={fakeApi({ searchProjects })} />);
    type('Щ');
    await wait(SEARCH_DELAY_MS - 1);
    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeTruthy();
    await wait(1);
    expect(screen.getByText(sentence)).toBeTruthy();
  });

  it.each([
    ['series', ['Чердак']],
    ['movie', ['Паром на рассвете', 'Маяк']],
  ] as const)('with media type %s keeps only those hits', async (mediaType, titles) => {
    render(<FilmPicker mediaType={mediaType} onPick={vi.fn()} onClose={vi.fn()} api={fakeApi()} />);
    type('а');
    await wait(SEARCH_DELAY_MS);
    const shown = screen.getAllByRole('button').filter((b) => b.className === 'film-picker__hit');
    expect(shown.map((b) => b.querySelector('.film-picker__title')?.textContent)).toEqual(titles);
  });
});

describe('picking', () => {
  async function searched(api: ReturnType<typeof fakeApi>, onPick = vi.fn()) {
    render(<FilmPicker title="Какой это фильм?" onPick={onPick} onClose={vi.fn()} api={api} />);
    type('а');
    await wait(SEARCH_DELAY_MS);
    return onPick;
  }

  it('takes a hit the service already has as it is, without registering it', async () => {
    const api = fakeApi();
    const onPick = await searched(api);
    await act(async () => fireEvent.click(hitButton('Паром на рассвете')));
    expect(api.film).not.toHaveBeenCalled();
    expect(onPick).toHaveBeenCalledWith({
      id: '7',
      title: 'Паром на рассвете',
      release_year: 2001,
      poster_url: '/ferry.jpg',
    });
  });

  it('registers a new hit once, with every hit disabled meanwhile, and keeps the hit’s poster', async () => {
    const registering = deferred<FilmRef>();
    const api = fakeApi({ film: vi.fn(() => registering.promise) });
    const onPick = await searched(api);
    fireEvent.click(hitButton('Маяк'));
    fireEvent.click(hitButton('Маяк'));
    fireEvent.click(hitButton('Чердак'));
    expect(api.film).toHaveBeenCalledTimes(1);
    expect(api.film).toHaveBeenCalledWith(lighthouse);
    for (const name of ['Маяк', 'Чердак', 'Паром на рассвете']) {
      expect((hitButton(name) as HTMLButtonElement).disabled).toBe(true);
    }
    expect(hitButton('Маяк').getAttribute('aria-busy')).toBe('true');
    await act(async () =>
      registering.resolve({ id: '40', title: 'Маяк', release_year: 1999, poster_url: null }),
    );
    expect(onPick).toHaveBeenCalledTimes(1);
    expect(onPick).toHaveBeenCalledWith({
      id: '40',
      title: 'Маяк',
      release_year: 1999,
      poster_url: '/lighthouse.jpg',
    });
    expect((hitButton('Чердак') as HTMLButtonElement).disabled).toBe(false);
  });

  it('keeps the hits disabled while the caller works with the pick, and shows why a pick failed', async () => {
    const binding = deferred<void>();
    const api = fakeApi({
      film: vi.fn(() => Promise.reject(new ApiError(404, 'Такого фильма нет в каталоге.'))),
    });
    await searched(
      api,
      vi.fn(() => binding.promise),
    );
    await act(async () => fireEvent.click(hitButton('Паром на рассвете')));
    expect((hitButton('Маяк') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => binding.resolve());
    expect((hitButton('Маяк') as HTMLButtonElement).disabled).toBe(false);

    await act(async () => fireEvent.click(hitButton('Маяк')));
    expect(screen.getByRole('alert').textContent).toBe(
      'Не удалось привязать фильм. Такого фильма нет в каталоге.',
    );
  });
});

it('shows the film icon for a hit without a poster and for a poster that fails to load', async () => {
  render(<FilmPicker onPick={vi.fn()} onClose={vi.fn()} api={fakeApi()} />);
  type('а');
  await wait(SEARCH_DELAY_MS);
  const img = hitButton('Маяк').querySelector('img')!;
  expect(img.getAttribute('src')).toMatch(/tmdb\/image\/w185\/lighthouse\.jpg$/);
  expect(hitButton('Чердак').querySelector('img')).toBeNull();
  expect(hitButton('Чердак').querySelector('.film-picker__poster--empty svg')).not.toBeNull();
  fireEvent.error(img);
  expect(hitButton('Маяк').querySelector('img')).toBeNull();
  expect(hitButton('Маяк').querySelector('.film-picker__poster--empty')).not.toBeNull();
});
