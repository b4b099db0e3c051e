import { useEffect, useRef, useState, type ReactNode } from 'react';
import { errorText } from '../../core/api';
import { createLatestQuery, DialogFrame, Icon, Spinner, type LatestQuery, type QueryState } from '../../kit';
import { filmPickerApi, type FilmPickerApi } from './api';
import { Poster } from './poster';
import type { FilmRef, MediaType, ProjectHit } from './types';
import './film-picker.css';

export const SEARCH_DELAY_MS = 300;

export interface FilmPickerProps {
  title?: string;
  /** Keeps only series (`series`) or only what is not a series (`movie`). */
  mediaType?: MediaType;
  footer?: ReactNode;
  /** Gets the chosen film; while a returned promise runs, the hits stay disabled. */
  onPick: (film: FilmRef) => void | Promise<unknown>;
  onClose: () => void;
  api?: FilmPickerApi;
}

/** What a hit becomes when chosen: the service's film when it has one, else the film it registers. */
export async function resolveHit(hit: ProjectHit, api: FilmPickerApi): Promise<FilmRef> {
  const film: FilmRef = hit.film_id
    ? { id: hit.film_id, title: hit.title, release_year: hit.release_year, poster_url: hit.poster_url }
    : await api.film(hit);
  return { ...film, poster_url: film.poster_url ?? hit.poster_url ?? hit.poster_path };
}

const hitKey = (hit: ProjectHit) => `${hit.media_type}:${hit.tmdb_id}`;

const hitMeta = (hit: ProjectHit) =>
  [hit.release_year, hit.media_type === 'series' ? 'сериал' : null].filter((x) => x !== null).join(' · ');

export function FilmPicker({
  title = 'Выбрать фильм',
  mediaType,
  footer,
  onPick,
  onClose,
  api = filmPickerApi,
}: FilmPickerProps) {
  const [text, setText] = useState('');
  const [search, setSearch] = useState<QueryState<ProjectHit[]>>({
    query: '',
    result: null,
    pending: false,
    error: null,
  });
  const [picking, setPicking] = useState<string | null>(null);
  const [pickError, setPickError] = useState<string | null>(null);
  const query = useRef<LatestQuery | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const q = createLatestQuery({
      run: (s) => api.searchProjects(s),
      delayMs: SEARCH_DELAY_MS,
      onChange: setSearch,
    });
    query.current = q;
    return () => {
      alive.current = false;
      q.dispose();
    };
  }, [api]);

  const hits = (search.result ?? []).filter(
    (h) => mediaType === undefined || (mediaType === 'series') === (h.media_type === 'series'),
  );

  async function choose(hit: ProjectHit) {
    if (picking !== null) return;
    setPicking(hitKey(hit));
    setPickError(null);
    try {
      await onPick(await resolveHit(hit, api));
    } catch (err) {
      if (alive.current) setPickError(`Не удалось привязать фильм. ${errorText(err)}`);
    } finally {
      if (alive.current) setPicking(null);
    }
  }

  let body: ReactNode;
  if (!search.query) {
    body = <p className="film-picker__note">Начни вводить название — покажем проекты из каталога TMDB.</p>;
  } else if (search.error !== null) {
    body = <p className="film-picker__note">Не удалось найти фильм. Проверь подключение.</p>;
  } else if (hits.length === 0 && (search.pending || search.result === null)) {
    body = (
      <div className="film-picker__wait">
        <Spinner />
      </div>
    );
  } else if (hits.length === 0) {
    body = <p className="film-picker__note">Ничего не нашлось. Попробуй другое название.</p>;
  } else {
    body = (
      <ul className="film-picker__hits">
        {hits.map((hit) => (
          <li key={hitKey(hit)}>
            <button
              type="button"
              className="film-picker__hit"
              disabled={picking !== null}
              aria-busy={picking === hitKey(hit) || undefined}
              onClick={() => void choose(hit)}
            >
              <Poster path={hit.poster_url ?? hit.poster_path} className="film-picker__poster" />
              <span className="film-picker__text">
                <span className="film-picker__title">{hit.title}</span>
                <span className="film-picker__meta">{hitMeta(hit)}</span>
              </span>
              {picking === hitKey(hit) && <Spinner size={18} />}
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <DialogFrame
      title={title}
      onClose={onClose}
      footer={
        pickError || footer ? (
          <div className="film-picker__footer">
            {pickError && (
              <p className="film-picker__error" role="alert">
                {pickError}
              </p>
            )}
            {footer}
          </div>
        ) : undefined
      }
    >
      <label className="film-picker__search">
        <Icon name="search" size={18} />
        <input
          className="film-picker__input"
          autoFocus
          value={text}
          placeholder="Фильм, сериал, мультфильм"
          aria-label="Поиск фильма"
          maxLength={200}
          onChange={(e) => {
            setText(e.target.value);
            query.current?.set(e.target.value);
          }}
        />
      </label>
      <div className="film-picker__results">{body}</div>
    </DialogFrame>
  );
}
