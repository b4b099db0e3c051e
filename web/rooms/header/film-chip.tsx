// The film the room watches, beside the header's people button; the host may bind another film, or
// say the video is not a film at all.
import { useState } from 'react';
import { Icon, IconButton } from '../../kit';
import { FilmPicker } from '../../social/film-picker';
import { tmdbImageUrl } from '../../core/api';
import { RoomStore } from '../room-store';
import type { CurrentFilm } from '../playlist/records';

/** "2 сезон · 5 серия" for an episode, else the release year, else nothing. */
export function filmSubtitle(f: CurrentFilm): string | null {
  if (f.season_number !== null && f.episode_number !== null)
    return `${f.season_number} сезон · ${f.episode_number} серия`;
  return f.film?.release_year != null ? String(f.film.release_year) : null;
}

function ChooseFilm({ onClose }: { onClose: () => void }) {
  const setFilm = RoomStore((s) => s.setFilm);
  const [error, setError] = useState<string | null>(null);
  const run = async (filmId: string | null) => {
    const failed = await setFilm(filmId);
    if (failed) setError(failed);
    else onClose();
  };
  return (
    <FilmPicker
      title="Какой это фильм?"
      onClose={onClose}
      onPick={(film) => run(film.id)}
      footer={
        <div className="room-header__picker-foot">
          {error && (
            <p className="zeyo-error" role="alert">
              {error}
            </p>
          )}
          <button type="button" className="zeyo-btn zeyo-btn--ghost" onClick={() => void run(null)}>
            Это не фильм — не привязывать
          </button>
        </div>
      }
    />
  );
}

export function FilmChip({ isHost }: { isHost: boolean }) {
  const current = RoomStore((s) => s.film);
  const [choosing, setChoosing] = useState(false);
  const film = current?.film;
  const picker = choosing && <ChooseFilm onClose={() => setChoosing(false)} />;
  if (!film) {
    if (!isHost || !current?.media_id) return null;
    return (
      <>
        <button type="button" className="room-header__set-film" onClick={() => setChoosing(true)}>
          <Icon name="film" size={16} /> Указать фильм
        </button>
        {picker}
      </>
    );
  }
  const sub = filmSubtitle(current);
  // Catalogue posters come as bare paths and are drawn through the service's image proxy.
  const poster = tmdbImageUrl('w185', film.poster_url);
  return (
    <span className="room-header__film">
      {poster ? (
        <img className="room-header__poster" src={poster} alt="" width={22} height={33} />
      ) : (
        <Icon name="play" size={16} />
      )}
      <span className="room-header__film-text">
        <span className="room-header__film-title">{film.title}</span>
        {sub && <span className="room-header__film-sub">{sub}</span>}
      </span>
      {isHost && (
        <IconButton icon="edit" label="Не тот фильм? Изменить" size={16} onClick={() => setChoosing(true)} />
      )}
      {picker}
    </span>
  );
}
