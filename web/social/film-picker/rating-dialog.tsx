import { useId, useRef, useState, useEffect } from 'react';
import { errorText } from '../../core/api';
import { Button, Checkbox, DialogFrame } from '../../kit';
import { filmPickerApi, type FilmPickerApi } from './api';
import { Poster } from './poster';
import type { FilmRef, Rating } from './types';
import './film-picker.css';

export const REVIEW_MAX = 2000;
const SCORES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

export interface RatingDialogProps {
  film: FilmRef;
  /** The user's earlier rating, as the start values. */
  initial?: Rating | null;
  onSaved: (rating: Rating) => void;
  onClose: () => void;
  api?: FilmPickerApi;
}

export function RatingDialog({ film, initial, onSaved, onClose, api = filmPickerApi }: RatingDialogProps) {
  const [score, setScore] = useState<number | null>(initial?.score ?? null);
  const [review, setReview] = useState(initial?.review ?? '');
  const [spoiler, setSpoiler] = useState(initial?.is_spoiler ?? false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const name = useId();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => void (alive.current = false);
  }, []);

  async function save() {
    if (score === null || saving) return;
    setSaving(true);
    setError(null);
    const text = review.trim();
    try {
      const saved = await api.rate({ film_id: film.id, score, review: text || null, is_spoiler: spoiler });
      if (!alive.current) return;
      onSaved(saved);
      onClose();
    } catch (err) {
      if (alive.current) setError(`Не удалось сохранить оценку. ${errorText(err)}`);
    } finally {
      if (alive.current) setSaving(false);
    }
  }

  return (
    <DialogFrame
      title="Оценка"
      onClose={onClose}
      footer={
        <div className="film-picker__footer">
          {error && (
            <p className="film-picker__error" role="alert">
              {error}
            </p>
          )}
          <div className="rating-dialog__actions">
            <Button variant="ghost" onClick={onClose}>
              Отмена
            </Button>
            <Button disabled={score === null || saving} onClick={() => void save()}>
              {saving ? 'Сохраняем…' : 'Сохранить'}
            </Button>
          </div>
        </div>
      }
    >
      <div className="rating-dialog__film">
        <Poster path={film.poster_url} className="rating-dialog__poster" />
        <div className="film-picker__text">
          <span className="rating-dialog__title">{film.title}</span>
          {film.release_year !== null && <span className="film-picker__meta">{film.release_year}</span>}
        </div>
      </div>
      <div className="rating-dialog__scores" role="radiogroup" aria-label="Оценка">
        {SCORES.map((n) => (
          <label
            key={n}
            className={n === score ? 'rating-dialog__score rating-dialog__score--on' : 'rating-dialog__score'}
          >
            <input
              type="radio"
              name={name}
              value={n}
              checked={n === score}
              disabled={saving}
              onChange={() => setScore(n)}
            />
            <span>{n}</span>
          </label>
        ))}
      </div>
      <textarea
        className="rating-dialog__review"
        placeholder="Отзыв (необязательно)"
        aria-label="Отзыв"
        maxLength={REVIEW_MAX}
        rows={4}
        value={review}
        disabled={saving}
        onChange={(e) => setReview(e.target.value)}
      />
      <Checkbox checked={spoiler} disabled={saving} onChange={setSpoiler}>
        Содержит спойлеры
      </Checkbox>
      <p className="rating-dialog__hint">Отзыв скроют за плашкой «Спойлер»</p>
    </DialogFrame>
  );
}
