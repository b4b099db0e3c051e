import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { RatingDialog } from './rating-dialog';
import type { FilmRef, Rating } from './types';

const film: FilmRef = { id: '40', title: 'Маяк', release_year: 1999, poster_url: '/lighthouse.jpg' };
const saved: Rating = {
  id: 'r1',
  film,
  score: 8,
  review: null,
  is_spoiler: true,
  created_at: '2026-12-14T10:00:00Z',
};

function setup(rate = vi.fn(async () => saved), initial: Rating | null = null) {
  const onSaved = vi.fn();
  const onClose = vi.fn();
  const api = { searchProjects: vi.fn(), film: vi.fn(), rate };
  render(<RatingDialog film={film} initial={initial} onSaved={onSaved} onClose={onClose} api={api} />);
  return { rate, onSaved, onClose };
}

const saveButton = () => screen.getByRole('button', { name: 'Сохранить' }) as HTMLButtonElement;

it('keeps "Сохранить" off until a score is chosen, and sends a blank review as null', async () => {
  const { rate, onSaved, onClose } = setup();
  expect(screen.getByRole('dialog', { name: 'Оценка' }).textContent).toContain('Маяк');
  expect(saveButton().disabled).toBe(true);
  fireEvent.change(screen.getByPlaceholderText('Отзыв (необязательно)'), { target: { value: '  \n ' } });
  fireEvent.click(screen.getByRole('checkbox', { name: 'Содержит спойлеры' }));
  fireEvent.click(saveButton());
  expect(rate).not.toHaveBeenCalled();

  fireEvent.click(screen.getByRole('radio', { name: '8' }));
  expect(saveButton().disabled).toBe(false);
  await act(async () => fireEvent.click(saveButton()));
  expect(rate).toHaveBeenCalledWith({ film_id: '40', score: 8, review: null, is_spoiler: true });
  expect(onSaved).toHaveBeenCalledWith(saved);
  expect(onClose).toHaveBeenCalled();
});

it('starts from an earlier rating, sends the review trimmed, and stays open on failure', async () => {
  const rate = vi.fn(async () => {
    throw new ApiError(503, null);
  });
  const earlier: Rating = { ...saved, score: 3, review: 'Скучно', is_spoiler: false };
  const { onSaved, onClose } = setup(rate, earlier);
  expect((screen.getByRole('radio', { name: '3' }) as HTMLInputElement).checked).toBe(true);
  fireEvent.change(screen.getByPlaceholderText('Отзыв (необязательно)'), {
    target: { value: '  Смотрел дважды ' },
  });
  await act(async () => fireEvent.click(saveButton()));
  expect(rate).toHaveBeenCalledWith({ film_id: '40', score: 3, review: 'Смотрел дважды', is_spoiler: false });
  expect(screen.getByRole('alert').textContent).toBe(
    'Не удалось сохранить оценку. Сервер сейчас недоступен. Попробуй чуть позже.',
  );
  expect(onSaved).not.toHaveBeenCalled();
  expect(onClose).not.toHaveBeenCalled();
});

it('says "Сохраняем…" while saving', async () => {
  let finish!: (r: Rating) => void;
  setup(vi.fn(() => new Promise<Rating>((res) => (finish = res))));
  fireEvent.click(screen.getByRole('radio', { name: '10' }));
  fireEvent.click(saveButton());
  const busy = screen.getByRole('button', { name: 'Сохраняем…' }) as HTMLButtonElement;
  expect(busy.disabled).toBe(true);
  await act(async () => finish(saved));
});
